#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "common/TransactionTestUtils.h"
#include "domain/RegisterClasses.h"
#include "domain/project/Project.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace mw::importexport::test {

/// An element of a document read back: its name, its own text and its child elements.
struct XmlNode {
    std::string name;
    std::string text;
    std::vector<XmlNode> children;

    /// The first child of that name; fails the test (and returns an empty node) when none.
    const XmlNode& Child(const std::string& childName) const
    {
        for (const XmlNode& child : children) {
            if (child.name == childName) {
                return child;
            }
        }
        ADD_FAILURE() << "<" << name << "> has no <" << childName << ">";
        static const XmlNode kEmpty;
        return kEmpty;
    }
    const std::string& Text(const std::string& childName) const { return Child(childName).text; }
    bool Has(const std::string& childName) const
    {
        for (const XmlNode& child : children) {
            if (child.name == childName) {
                return true;
            }
        }
        return false;
    }
    std::vector<const XmlNode*> All(const std::string& childName) const
    {
        std::vector<const XmlNode*> found;
        for (const XmlNode& child : children) {
            if (child.name == childName) {
                found.push_back(&child);
            }
        }
        return found;
    }
    std::vector<std::string> ChildNames() const
    {
        std::vector<std::string> names;
        for (const XmlNode& child : children) {
            names.push_back(child.name);
        }
        return names;
    }
};

/// Reads a whole document with Qt's stream reader; fails the test on malformed XML.
inline XmlNode ParseXml(const std::string& bytes)
{
    QXmlStreamReader reader(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    XmlNode root;
    std::vector<XmlNode*> open;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            XmlNode node;
            node.name = reader.name().toString().toStdString();
            if (open.empty()) {
                root = std::move(node);
                open.push_back(&root);
            } else {
                open.back()->children.push_back(std::move(node));
                open.push_back(&open.back()->children.back());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            open.pop_back();
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace() && !open.empty()) {
            open.back()->text += reader.text().toString().toStdString();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber();
    return root;
}

/// A project in a state manager of its own, changed in committed transactions as the
/// program does, and exported into a temporary folder.
class MsProjectWriterTest : public ::testing::Test {
protected:
    MsProjectWriterTest()
    {
        domain::RegisterClasses();
        m_manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
        m_manager->SetCurrentTime(
            boost::posix_time::ptime(boost::gregorian::date(2024, 3, 5), boost::posix_time::hours(7)));
        m_manager->SetTransactionRequired(true);
        serialization::Transaction transaction(m_manager->GetTransactionManager());
        m_project = new domain::Project(*m_manager);
        m_project->NotifyCreated();
        transaction.Commit("new project");
    }

    domain::Project& GetProject() { return *m_project; }

    /// Runs `action` in a transaction and commits it; returns what the action returns.
    template <class F>
    decltype(auto) Change(F&& action)
    {
        return mw::test::CommitInTransaction(*m_manager, std::forward<F>(action));
    }

    /// A new object of class T under the project, announced.
    template <class T, class... Args>
    T& Make(Args&&... args)
    {
        return *Change([&] {
            auto* object = new T(GetProject(), std::forward<Args>(args)...);
            object->NotifyCreated();
            return object;
        });
    }

    domain::Task& MakeTask(domain::Task* parent = nullptr)
    {
        return *Change([&] {
            auto* task = parent != nullptr ? new domain::Task(*parent) : new domain::Task(GetProject());
            task->NotifyCreated();
            return task;
        });
    }

    std::string Path(const std::string& name) const
    {
        return m_folder.filePath(QString::fromStdString(name)).toStdString();
    }

    static std::string ReadFile(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        return file.readAll().toStdString();
    }

    /// The document's bytes as the writer puts them in a file.
    std::string ExportText(const MsProjectWriter::PropertyTexts& texts = {})
    {
        const std::string path = Path("export.xml");
        MsProjectWriter writer(GetProject(), texts);
        writer.Write(path);
        return ReadFile(path);
    }

    XmlNode Export(const MsProjectWriter::PropertyTexts& texts = {}) { return ParseXml(ExportText(texts)); }

    /// The "Task" elements of the document but the project summary task, in document order.
    static std::vector<const XmlNode*> Tasks(const XmlNode& document)
    {
        std::vector<const XmlNode*> tasks = document.Child("Tasks").All("Task");
        if (!tasks.empty()) {
            tasks.erase(tasks.begin());
        }
        return tasks;
    }
    /// The pointers point into the document: a document that ends with the call is refused.
    static std::vector<const XmlNode*> Tasks(XmlNode&& document) = delete;

    /// The value of the task's custom field with that alias ("TAVRIK/" and the name), or
    /// "(none)"; a field listed twice under the alias fails the test.
    static std::string Attribute(const XmlNode& document, const XmlNode& task, const std::string& alias)
    {
        std::vector<std::string> ids;
        for (const XmlNode* definition : document.Child("ExtendedAttributes").All("ExtendedAttribute")) {
            if (definition->Text("Alias") == alias) {
                ids.push_back(definition->Text("FieldID"));
            }
        }
        EXPECT_LE(ids.size(), 1u) << alias;
        for (const XmlNode* attribute : task.All("ExtendedAttribute")) {
            if (!ids.empty() && attribute->Text("FieldID") == ids.front()) {
                return attribute->Text("Value");
            }
        }
        return "(none)";
    }

    QTemporaryDir m_folder;
    std::unique_ptr<serialization::StateManager> m_manager;
    domain::Project* m_project = nullptr;
};

}  // namespace mw::importexport::test
