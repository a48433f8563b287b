#pragma once

#include <vector>

#include <boost/describe/enum.hpp>

namespace mw::domain {

class Object;

/// One finding of the project analysis: a code about an object. Codes 1000 to 1999 are
/// warnings, 2000 to 2999 information; the texts of the codes belong to the GUI. The
/// object is not owned and must outlive the message.
class Message {
public:
    enum Severity : int { WARNING = 0, INFO = 1 };
    BOOST_DESCRIBE_NESTED_ENUM(Severity, WARNING, INFO)

    /// Logs "<object>: code" at the code's severity; a code outside both ranges fails the
    /// internal check "false".
    Message(const Object& object, int code);
    /// `details`: the other objects the finding names, such as the resources and the
    /// material that a task's missing production rate is about; not owned.
    Message(const Object& object, int code, std::vector<const Object*> details);

    const Object& GetObject() const noexcept { return *m_object; }
    int GetCode() const noexcept { return m_code; }
    const std::vector<const Object*>& GetDetails() const noexcept { return m_details; }
    Severity GetSeverity() const;

private:
    const Object* m_object;
    int m_code;
    std::vector<const Object*> m_details;
};

/// By class id of the objects, then their per-class id, then code.
bool operator<(const Message& a, const Message& b);
/// The same class id, per-class id and code; the objects themselves and the details are not compared.
bool operator==(const Message& a, const Message& b);

}  // namespace mw::domain
