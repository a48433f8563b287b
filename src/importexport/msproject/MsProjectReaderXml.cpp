/*
 * Builds a table of text views over the task section of a parsed document and converts such texts
 * to numbers and booleans on request. The TaskIndex constructor lists the task elements and passes
 * RunSideBySide a function that fills one slice's own stretch of m_tasks and its own Slice. A view
 * points into the document or, for a text joined from several pieces, into a string that the Slice
 * owns, so document and index must both outlive the views. XmlField's getters convert on demand,
 * trying a quick path first and leaving other texts to the property tree's translator.
 */
#include "importexport/msproject/MsProjectReaderXml.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <charconv>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <boost/property_tree/ptree.hpp>

namespace mw::importexport::detail {

namespace {

using boost::property_tree::ptree;
namespace rapidxml = boost::property_tree::detail::rapidxml;

bool IsText(const XmlNode& node)
{
    return node.type() == rapidxml::node_data || node.type() == rapidxml::node_cdata;
}

/// A plain whole number: an optional minus and up to ten digits, nothing around them. The
/// stream translator reads such a text in any locale as from_chars does; every other text
/// takes the translator's own way.
std::optional<int> ToPlainInt(std::string_view text)
{
    // With "-12" this is 1, so the size may be 2 to 11; a lone "-" or an empty text is turned
    // down.
    const std::size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= digits || text.size() > digits + 10 ||
        !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Ten digits can still exceed int: "9999999999" passes the check above and ends here as out of
    // range.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

template <class T>
std::optional<T> ToStd(const boost::optional<T>& value)
{
    return value ? std::optional<T>(*value) : std::nullopt;
}

}  // namespace

std::size_t CountElements(const XmlNode& node)
{
    std::size_t count = 0;
    ForEachElement(node, [&count](const XmlNode&) { ++count; });
    return count;
}

std::string_view GetText(const XmlNode& element, std::string& joined)
{
    const XmlNode* first = element.first_node();
    while (first != nullptr && !IsText(*first)) {
        first = first->next_sibling();
    }
    // An element without text gives a view whose data() is null, which TaskIndex::Slice::Find
    // can't mistake for its own buffer.
    if (first == nullptr) {
        return {};
    }
    const XmlNode* second = first->next_sibling();
    while (second != nullptr && !IsText(*second)) {
        second = second->next_sibling();
    }
    if (second == nullptr) {
        return {first->value(), first->value_size()};
    }
    // Only here is `joined` touched: "a" followed by a CDATA section "b" gives "ab". The returned
    // view holds only until the caller changes or moves that string.
    joined.clear();
    for (const XmlNode* child = first; child != nullptr; child = child->next_sibling()) {
        if (IsText(*child)) {
            joined.append(child->value(), child->value_size());
        }
    }
    return joined;
}

std::optional<int> ToInt(std::string_view text)
{
    if (const auto plain = ToPlainInt(text)) {
        return plain;
    }
    // Texts such as "+7" or an out-of-range number get here, so the translator alone decides
    // whether they count as a number.
    return ToStd(ptree(std::string(text)).get_value_optional<int>());
}

int ToRequiredInt(std::string_view text)
{
    if (const auto plain = ToPlainInt(text)) {
        return *plain;
    }
    return ptree(std::string(text)).get_value<int>();
}

std::optional<bool> ToBool(std::string_view text)
{
    if (text == "0" || text == "1") {
        return text == "1";
    }
    return ToStd(ptree(std::string(text)).get_value_optional<bool>());
}

// A missing child gives nullopt, while a child without text gives an empty string. The result is a
// copy and doesn't depend on the document.
std::optional<std::string> XmlField::GetString() const
{
    if (node == nullptr) {
        return std::nullopt;
    }
    return std::string(text);
}

std::optional<int> XmlField::GetInt() const
{
    if (node == nullptr) {
        return std::nullopt;
    }
    return ToInt(text);
}

std::optional<bool> XmlField::GetBool() const
{
    if (node == nullptr) {
        return std::nullopt;
    }
    return ToBool(text);
}

// `name` serves only the failure for a missing child; a child whose text isn't a number fails in
// ToRequiredInt instead.
int XmlField::GetRequiredInt(const char* name) const
{
    if (node == nullptr) {
        // The property tree's own failure, message and all.
        return ptree().get<int>(name);
    }
    return ToRequiredInt(text);
}

namespace {

// The position of a name is its TaskIndex::Slot, so both lists must change together: "WBS" is
// entry 14, as is the enumerator WBS.
constexpr std::array<std::string_view, TaskIndex::SLOT_COUNT> kTaskNames = {
    "UID",          "OutlineLevel", "Name",       "GUID",           "CalendarUID",    "Start",
    "Finish",       "StartText",    "FinishText", "Manual",         "Duration",       "ActualStart",
    "ActualFinish", "Milestone",    "WBS",        "ConstraintType", "ConstraintDate", "Notes"};
constexpr std::array<std::string_view, TaskIndex::LINK_SLOT_COUNT> kLinkNames = {"PredecessorUID", "Type",
                                                                                  "LinkLag"};

/// Task elements per slice of the index: enough to pay for a thread's hand-over.
constexpr std::size_t kSliceTasks = 256;

}  // namespace

/// The links of a slice's tasks, and the texts of theirs that are joined from several pieces.
struct TaskIndex::Slice {
    std::vector<Link> links;
    // A deque, because views point at these strings and appending to it doesn't move the ones
    // already there, short strings with inline characters included.
    std::deque<std::string> joined;

    /// Sets the field of the first child of each of `names` among the element children of
    /// `element`; `other` gets the rest.
    template <std::size_t N, class Other>
    void Find(const XmlNode& element, const std::array<std::string_view, N>& names, std::array<XmlField, N>& fields,
              Other other)
    {
        std::string text;
        ForEachElement(element, [&](const XmlNode& child) {
            const std::string_view name = GetName(child);
            for (std::size_t slot = 0; slot < N; ++slot) {
                if (names[slot] == name) {
                    // The first child of a name wins. Later ones are dropped at the return below
                    // and don't reach `other` either.
                    if (fields[slot].node == nullptr) {
                        fields[slot] = {&child, GetText(child, text)};
                        // Equal addresses mean that GetText joined pieces into `text`, which the
                        // next child would overwrite. The string moves into the slice and the view
                        // is taken anew from there, as moving a short string changes its address.
                        if (fields[slot].text.data() == text.data()) {
                            fields[slot].text = joined.emplace_back(std::move(text));
                            text = std::string();
                        }
                    }
                    return;
                }
            }
            other(child);
        });
    }
};

TaskIndex::TaskIndex(const XmlNode* tasks)
{
    if (tasks == nullptr) {
        return;
    }
    std::vector<const XmlNode*> elements;
    ForEachElement(*tasks, [&elements](const XmlNode& element) { elements.push_back(&element); });
    // Both vectors get their final size before any thread starts. The threads then write to
    // distinct elements, and nothing reallocates under them.
    m_tasks.resize(elements.size());
    // Rounds up: 600 tasks make 3 slices, the last one covering tasks 512 to 599.
    m_slices.resize((elements.size() + kSliceTasks - 1) / kSliceTasks);
    RunSideBySide(m_slices.size(), [this, &elements](std::size_t index) {
        auto slice = std::make_unique<Slice>();
        const std::size_t begin = index * kSliceTasks;
        const std::size_t end = std::min(begin + kSliceTasks, elements.size());
        std::vector<std::size_t> firstLinks;
        firstLinks.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            Task& task = m_tasks[i];
            // An index and not a pointer, since the link vector may still reallocate as it grows.
            firstLinks.push_back(slice->links.size());
            slice->Find(*elements[i], kTaskNames, task.fields, [&](const XmlNode& child) {
                if (GetName(child) == "PredecessorLink") {
                    // The reference survives the nested Find, which adds strings to the slice but
                    // no links.
                    Link& link = slice->links.emplace_back();
                    slice->Find(child, kLinkNames, link.fields, [](const XmlNode&) {});
                    ++task.linkCount;
                }
            });
        }
        // The links stay where they are from here on.
        for (std::size_t i = begin; i < end; ++i) {
            // A task without links gets a pointer here too, so linkCount tells whether there is
            // anything to read.
            m_tasks[i].links = slice->links.data() + firstLinks[i - begin];
        }
        m_slices[index] = std::move(slice);
    });
}

// Defined here because destroying the unique_ptr members needs the complete Slice, which the
// header only declares.
TaskIndex::~TaskIndex() = default;

void RunSideBySide(std::size_t count, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    // Starts above every valid index, so the first failure caught is recorded whichever index it
    // has.
    std::size_t failedAt = count;
    std::exception_ptr failure;
    const auto run = [&] {
        // The shared counter hands out each index once, so a thread with quick items simply takes
        // more of them. A failure doesn't end the loop: if items 5 and 2 both fail, 2 is reported
        // whatever the timing.
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (i < failedAt) {
                    failedAt = i;
                    failure = std::current_exception();
                }
            }
        }
    };
    {
        struct Workers {
            std::vector<std::thread> threads;
            // Joins also when an exception leaves the block, because destroying a joinable
            // std::thread would terminate the program and the threads use locals of this function.
            ~Workers()
            {
                for (std::thread& thread : threads) {
                    thread.join();
                }
            }
        } workers;
        // hardware_concurrency may return 0, hence the lower bound of 1. The calling thread is
        // part of this number, so one fewer is started.
        const std::size_t threads = std::min<std::size_t>(count, std::max(1U, std::thread::hardware_concurrency()));
        if (threads > 1) {
            try {
                workers.threads.reserve(threads - 1);
                for (std::size_t i = 1; i < threads; ++i) {
                    workers.threads.emplace_back(run);
                }
            } catch (const std::system_error&) {
                // Fewer threads: this one takes what they would have.
            }
        }
        run();
    }
    // Needs no lock, since the block above has joined the workers.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace mw::importexport::detail
