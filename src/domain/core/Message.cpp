#include "domain/core/Message.h"

#include <utility>

#include "domain/core/Object.h"
#include "serialization/ValuePrinter.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::domain {

namespace {

bool IsWarningCode(int code)
{
    return code >= 1000 && code <= 1999;
}

bool IsInfoCode(int code)
{
    return code >= 2000 && code <= 2999;
}

}  // namespace

Message::Message(const Object& object, int code) : m_object(&object), m_code(code)
{
    utils::Severity severity = utils::Severity::Info;
    if (IsWarningCode(code)) {
        severity = utils::Severity::Warning;
    } else if (!IsInfoCode(code)) {
        ASSERT(false);
    }
    if (utils::IsLogEnabled(severity)) {
        utils::LogStream record(severity);
        record.Get() << object << ": ";
        serialization::PrintValue(code, record.Get());
    }
}

Message::Message(const Object& object, int code, std::vector<const Object*> details) : Message(object, code)
{
    m_details = std::move(details);
}

Message::Severity Message::GetSeverity() const
{
    if (IsWarningCode(m_code)) {
        return WARNING;
    }
    if (IsInfoCode(m_code)) {
        return INFO;
    }
    ASSERT(false);
    return INFO;
}

bool operator<(const Message& a, const Message& b)
{
    const auto classA = a.GetObject().GetClassId();
    const auto classB = b.GetObject().GetClassId();
    if (classA != classB) {
        return classA < classB;
    }
    if (a.GetObject().id() != b.GetObject().id()) {
        return a.GetObject().id() < b.GetObject().id();
    }
    return a.GetCode() < b.GetCode();
}

bool operator==(const Message& a, const Message& b)
{
    return a.GetObject().GetClassId() == b.GetObject().GetClassId() && a.GetObject().id() == b.GetObject().id() &&
           a.GetCode() == b.GetCode();
}

}  // namespace mw::domain
