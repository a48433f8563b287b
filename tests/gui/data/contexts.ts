<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>mw::gui::ToString</name>
    <message><source>K</source><translation>t.</translation></message>
    <message><source>%1 days</source><translation>%1 päivää</translation></message>
    <message><source>%1d</source><translation>%1pv</translation></message>
    <message><source>%1y</source><translation>%1v</translation></message>
</context>
<context>
    <name>mw::gui::ToDuration</name>
    <message><source>d</source><translation>pv</translation></message>
    <message><source>y</source><translation>v</translation></message>
</context>
<context>
    <name>mw::gui::ToPercentage</name>
    <message><source>%1%2</source><translation>%1 %2</translation></message>
</context>
<context>
    <name>mw::gui::CustomTypes</name>
    <message><source>Yes</source><translation>Kyllä</translation></message>
    <message><source>(None)</source><translation>(Ei mitään)</translation></message>
</context>
<context>
    <name>mw::gui::ExceptionCodeTranslator</name>
    <message><source>Invalid hierarchy</source><translation>Virheellinen hierarkia</translation></message>
</context>
</TS>
