#pragma once

#include <QString>

namespace mw::gui {

// The developers' commands of the Debug tab, which only a developer build's main window
// shows. Each generating or repairing command is one undoable step on the open project and
// does nothing without one. Random choices come from utils::GetRandomNumber, which the
// program's seed option seeds.

/// Adds `count` tasks with random timing, constraints, actuals and dependencies under
/// random parents (the root task or any task, the new ones included): step "add tasks".
/// Settings or links the domain refuses are skipped.
void AddDebugTasks(int count);
/// Adds `count` quantity tasks of random intervals under the root task, now and then with
/// a new material linked at random to the others: step "add quantities".
void AddDebugQuantities(int count);
/// Rebuilds every material's conversion links from its sources alone, dropping whatever
/// they do not record: step "Fix suitabilities".
void FixSuitabilities();
/// Asks for a file and writes the editable properties of the main classes to it as a
/// workbook; a cancelled dialog writes nothing.
void MakePropertyFile();
/// Writes the property workbook to `path`; throws what the workbook writer throws.
void WritePropertyFile(const QString& path);

// The crash tests: the first two throw, every other one ends the program.

/// Throws a standard runtime error, which belongs to no module of the program.
[[noreturn]] void ThrowTestException();
/// Fails an internal check of the expression "false".
[[noreturn]] void AssertionFailure();
/// Writes through a null pointer.
void DereferenceNullPointer();
[[noreturn]] void CallAbort();
/// Hands the C library's formatted print a null format, then aborts where that returns.
[[noreturn]] void PrintNullFormat();
/// Calls a pure virtual function while the base constructor of its class runs.
void CallPureVirtualFunction();
/// Asks operator new for a terabyte, then raises SIGABRT.
void AllocateTerabyteWithNew();
/// Asks malloc for a terabyte, then raises SIGABRT.
void AllocateTerabyteWithMalloc();
/// Raises the signal (SIGABRT, SIGINT or SIGTERM) in this process.
void RaiseSignal(int signal);

/// The class whose constructor calls its pure virtual function. Its first function traps
/// when called; it never is.
class DummyBase {
public:
    DummyBase();
    DummyBase(const DummyBase&) = delete;
    DummyBase& operator=(const DummyBase&) = delete;
    virtual ~DummyBase();

    virtual void Trap();
    virtual void Pure() = 0;

private:
    /// Calls Pure through the object, which the constructor's dynamic type resolves to
    /// the base's missing function.
    void CallPure();
};

}  // namespace mw::gui
