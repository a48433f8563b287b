<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>MassHaulTaskInputHandler</name>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TaskItem</name>
    <message>
        <source>Drag horizontally to adjust timing. Drag vertically to create dependency.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag vertically to adjust timing. Drag horizontally to create dependency.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Create dependency&lt;/b&gt;&lt;/p&gt;&lt;p style=&apos;white-space: pre&apos;&gt;%1 &amp;rarr; %2&lt;br&gt;(%3)&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create dependency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p style=&apos;white-space: pre&apos;&gt;Start time: %1&lt;br/&gt;Finish time: %2&lt;br/&gt;Duration: %3&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Change timing&lt;/b&gt;&lt;/p&gt;%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Change timing&lt;/b&gt;&lt;/p&gt;&lt;p&gt;&lt;table&gt;%1&lt;/table&gt;&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Successors will be affected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project deadline will be affected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project deadline will be missed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::dock::Frame</name>
    <message>
        <source>Float</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dock as tabbed document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto hide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui</name>
    <message>
        <source>File is in use by another user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error while creating lock file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(None)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A window layout name cannot contain &quot;/&quot; or &quot;\&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A window layout name cannot contain &quot;..&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A window layout name cannot start with a dot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A window layout name cannot contain control characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change status start date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change status finish date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit project properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set default calendar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calculate timings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge tasks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to summary task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calculated hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete actuals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete actual hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set project baseline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::AddHaulDialog</name>
    <message>
        <source>New Haul</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::Application</name>
    <message>
        <source>Internal error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another instance of %1 is already running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported Windows version</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::AsyncRenderer</name>
    <message>
        <source>Rendering...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::CalendarAxis</name>
    <message>
        <source>Change status dates</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::CalendarWidget</name>
    <message>
        <source>Non-working day</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ChainTasksDialog</name>
    <message>
        <source>Chain Tasks</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ChooseLocation</name>
    <message>
        <source>Both ends must be on the same location</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ClassIdTranslator</name>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ColorPickerWidget</name>
    <message>
        <source>No color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More colors...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::CoordinateSpanDialog</name>
    <message>
        <source>Change Coordinate Station Span</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start station:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End station:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::CoordinateSystemWidget</name>
    <message>
        <source>Use coordinate system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter coordinate systems</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Authority ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable coordinate system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change coordinate system</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::DateSpanWidget</name>
    <message>
        <source>Previous period</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next period</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::DependencyCreatorDialog</name>
    <message>
        <source>Dependency Creator</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::Document</name>
    <message>
        <source>No Project object in file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project files of earlier Marlowen versions cannot be opened yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converting Marlowen project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file version is too old.

Please open and save it with the latest version of Marlowen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown file format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Project files cannot be opened yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening Microsoft Project project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file was damaged. These parts were repaired or dropped while it was read:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No permission to write in the folder of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File is read-only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto-save failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Project files cannot be saved yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unnamed project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Default)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::DocumentView</name>
    <message>
        <source>Set active filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set active location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set active highlight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No printable pages. Check magnification setting.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::DualPointInputHandler</name>
    <message>
        <source>Left click to add points. Right click or Esc to cancel. Enter to finish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::EllipseGraphicsItem</name>
    <message>
        <source>Move ellipse</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ExceptionCodeTranslator</name>
    <message>
        <source>Start time is later than finish time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value can&apos;t be negative</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start station is equal to end station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start station is greater than end station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start station is greater than or equal to end station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center station is greater than end station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center station is less than start station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value must be positive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circular dependency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown start time and duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid hierarchy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task dependency conflict</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value can&apos;t be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quantities can&apos;t intersect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parent can&apos;t be changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid geometry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incompatible units</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circular resource group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date is out of range (must be between %1 and %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid day of month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid station column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid station span</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid file version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid credentials</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User is not logged in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot set account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account has not been set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot set site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site has not been set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object is indestructible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid field ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid field format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported file version</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::FormatManager</name>
    <message>
        <source>All files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 XML files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Excel files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft Project 2013 XML files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Marlowen files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XYZ files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TAVRIK XML (.txl/.txlzip) is no longer supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::GetObjectLabel</name>
    <message>
        <source>(None)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::GraphicalView</name>
    <message>
        <source>(All locations)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(No filter)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(No highlight)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring to front</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send to back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Count: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sum: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hard dependency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Material dependency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soft dependency</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::GraphicsListWidget</name>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Visible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show graphics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide graphics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock graphics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock graphics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change: Locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change: Visible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change: Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change: Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change: Order</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::GraphicsObjectItem</name>
    <message>
        <source>Move objects</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::HaulCalculationDialog</name>
    <message>
        <source>Calculate Hauls</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::HaulInputHandler</name>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Create haul&lt;/b&gt;&lt;/p&gt;&lt;p style=&apos;white-space: pre&apos;&gt;%1 &amp;rarr; %2&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::HaulStatusTranslator</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task has no amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task is a sum task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task amount is zero</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task has no location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid mass usage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not suitable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blocked by task haul priority</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task has no timing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task duration is zero</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No route</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance exceeds source task maximum haul distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance exceeds destination task maximum haul distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance exceeds project maximum haul distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance exceeds material maximum haul distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Haul has been manually blocked</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::HistoryListWidget</name>
    <message numerus="yes">
        <source>Undo %n action(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Redo %n action(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mw::gui::ImageGraphicsItem</name>
    <message>
        <source>Move image</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ImageInputHandler</name>
    <message>
        <source>Left click to add image. Left click and drag to add and resize image. Right click or Esc to cancel.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ImageMarkersWidget</name>
    <message>
        <source>Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pan mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red marker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue marker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open image file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ImportWizard</name>
    <message>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing is not available yet.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ItemDelegate</name>
    <message>
        <source>Enter data...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::KernelTableWidget</name>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>data.xlsx</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to export Excel file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::LineGraphicsItem</name>
    <message>
        <source>Move line</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ListBuilderDialog</name>
    <message>
        <source>Select Items</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ListBuilderWidget</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::LocationInputHandler</name>
    <message>
        <source>New location</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MainWindow</name>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick Access Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New from template...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open your email application. Contact %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font family</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deselect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Views</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Panes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save window layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply window layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage window layouts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset window layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project Explorer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quantities</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Graphics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find and Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to open file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to open template file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save changes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to save file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read-Only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set view mass curve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set view chart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Window Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The window layout &quot;%1&quot; is not a file in the layouts folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window layout already exists.

Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to write the whole window layout &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to load translation file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to import file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Presentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datasets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete actuals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All actuals in the project will be deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete actual hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All actual hauls in the project will be deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set default calendar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calculate timings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split tasks by station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split tasks into intervals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split tasks by percentage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge tasks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chain tasks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dependency creator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to summary task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calculate hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Actuals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete all actuals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete all actual hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Baselines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update baseline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set project baseline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Recovery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to recover the following file?

%1

Original: %3
Backup: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Unnamed project)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(File missing)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t Recover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to recover file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start the updater.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sheets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cells</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to export Excel file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort ascending</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort descending</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear sort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outdent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrap text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom to selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring to front</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send to back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MapView</name>
    <message>
        <source>New map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Easting (X): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Northing (Y): %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MapViewLocation</name>
    <message>
        <source>Move location polygon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete location polygon point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete location centerline point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p style=&apos;white-space: pre&apos;&gt;Station: %1&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MapViewTask</name>
    <message>
        <source>Move task box</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MassCurveItem</name>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Station: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;: Station: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;br&gt;Amount: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MassCurveView</name>
    <message>
        <source>Start location: %1, station: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MassHaulHaul</name>
    <message>
        <source>Move haul</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;u&gt;Amounts&lt;/u&gt;&lt;br/&gt;%1&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MassHaulTaskInputHandler</name>
    <message>
        <source>Left click to add non-linear task. Left click and drag to add linear task. Right click or Esc to cancel.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MassHaulView</name>
    <message>
        <source>Unhauled amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hauled amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Planned amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Actual amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to opposite location</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MovableLabelItem</name>
    <message>
        <source>Move label</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::MultiPointInputHandler</name>
    <message>
        <source>Left click to add points. Right click or Esc to cancel. Backspace to remove previous point. Double-click or Enter to finish.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::NetworkManager</name>
    <message>
        <source>The server answered %1 %2 to %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network error %1 for %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ObjectComboBox</name>
    <message>
        <source>(New...)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(New %1...)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ObjectGridView</name>
    <message>
        <source>Add column...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change row order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear row order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change column width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change column text wrapping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change cell property: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change row property: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indent objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outdent objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change row height</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::PdfDocument</name>
    <message>
        <source>Unknown error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not found or could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not in PDF format or corrupted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password required or incorrect password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported security scheme.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page not found or content error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::PolygonGraphicsItem</name>
    <message>
        <source>Move polygon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete polygon point</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ProgressDialog</name>
    <message>
        <source>Timed out</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::PropertyWidget</name>
    <message>
        <source>Filter properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create custom property</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete custom property</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Property</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Custom Property</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name of a custom property cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The property &quot;%1&quot; exists already. Replace its values?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create custom property: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete custom property: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::QuickAccessToolbar</name>
    <message>
        <source>More commands...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::RectangleGraphicsItem</name>
    <message>
        <source>Move rectangle</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::Server</name>
    <message>
        <source>Cannot create temporary directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error reading from socket:

%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to remove temporary TAXML file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to copy temporary TAXML file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Which project do you want to use for the TAVRIK Office data import?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new project from template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use current project</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::SplitByPercentageDialog</name>
    <message>
        <source>Split Tasks by Percentage</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::SplitByStationDialog</name>
    <message>
        <source>Split Tasks by Station</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::SplitInIntervalsDialog</name>
    <message>
        <source>Split Tasks in Intervals</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::StandInDialog</name>
    <message>
        <source>This dialog is not available yet.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::StartupDialog</name>
    <message>
        <source>Welcome to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create blank project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create project from template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open existing project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent projects:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t show this dialog on startup</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::T</name>
    <message>
        <source>Change cell property: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::TextBoxGraphicsItem</name>
    <message>
        <source>Edit text box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move text box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to open this address?

%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::TileMapProvider</name>
    <message>
        <source>No project coordinate system defined</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many tiles for this view</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::TileMapWidget</name>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adjust custom tile server properties on the Properties tab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No options available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your API key (not saved)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imagery set:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map layer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>API key:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright required by your tile provider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attribution:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Coordinate system:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change tile server preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your Bing Maps API key to connect.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bing Maps did not return valid imagery metadata. Check your API access.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bing Maps did not return a usable tile URL without the API key.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bing Maps returned an invalid attribution logo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bing Maps did not return a valid attribution logo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change map attribution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Coordinate system changed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::TimeLocationTaskInputHandler</name>
    <message>
        <source>Left click and drag to add non-linear task. Hold Shift to add linear task. Right click or Esc to cancel.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::ToPercentage</name>
    <message>
        <source>N/A %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::UnitTranslator</name>
    <message>
        <source>invalid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>millimeter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>centimeter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>meter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kilometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>square millimeter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>square centimeter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>square meter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>square kilometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>are</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hectare</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cubic millimeter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cubic centimeter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cubic meter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cubic kilometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kilogram</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>metric ton</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>inch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>foot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>square inch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>square foot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>square yard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>square mile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cubic inch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cubic foot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cubic yard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cubic mile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>long ton</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>US survey foot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>square US survey foot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cubic US survey foot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>short ton</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::UpdateBaselineDialog</name>
    <message>
        <source>Update Baseline</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::View</name>
    <message>
        <source>Change font bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change font italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change font underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change font family</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change font size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change font color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change fill color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clone objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Paste %n object(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Count: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hauls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::WmsProvider</name>
    <message>
        <source>No project coordinate system defined</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::WmsWidget</name>
    <message>
        <source>URL:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1.0.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1.1.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1.1.1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1.3.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p style=&apos;white-space: pre&apos;&gt;&lt;b&gt;Title:&lt;/b&gt; %1&lt;br&gt;&lt;b&gt;Name:&lt;/b&gt; %2&lt;br&gt;&lt;b&gt;Abstract:&lt;/b&gt; %3&lt;br&gt;&lt;b&gt;Keywords:&lt;/b&gt; %4&lt;br&gt;&lt;b&gt;Bounding Box:&lt;/b&gt; %5 %6 %7 %8&lt;br&gt;&lt;b&gt;CRS:&lt;/b&gt; %9&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layer is incompatible with project coordinate system.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mw::gui::XyzClient</name>
    <message>
        <source>No tile map URL defined</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to fetch image</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
