<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>mw::gui::ClassIdTranslator</name>
    <message>
        <source>Task</source>
        <translation>Tehtävä</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Tehtävät</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Tuntematon</translation>
    </message>
</context>
<context>
    <name>mw::gui::FormatManager</name>
    <message>
        <source>All files</source>
        <translation>Kaikki tiedostot</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1-tiedostot</translation>
    </message>
</context>
<context>
    <name>mw::gui::HaulStatusTranslator</name>
    <message>
        <source>No route</source>
        <translation>Ei reittiä</translation>
    </message>
</context>
<context>
    <name>mw::gui::UnitTranslator</name>
    <message>
        <source>meter</source>
        <translation>metri</translation>
    </message>
</context>
</TS>
