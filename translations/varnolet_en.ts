<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ImportPreviewWindow</name>
    <message numerus="yes">
        <source>%n row(s)</source>
        <translation>
            <numerusform>%n row</numerusform>
            <numerusform>%n rows</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>A field holds no line break, so each line break inside a field becomes &quot;%1&quot;: in the row(s) of line(s) %2.</source>
        <translation>
            <numerusform>A field holds no line break, so each line break inside a field becomes &quot;%1&quot;: in the row of line %2.</numerusform>
            <numerusform>A field holds no line break, so each line break inside a field becomes &quot;%1&quot;: in the rows of lines %2.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LinkLabel</name>
    <message>
        <source>Press Enter to open it in the web browser.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Show password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 shows or hides the password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 fills in a generated password.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Store</name>
    <message numerus="yes">
        <source>%n added</source>
        <translation>
            <numerusform>%n added</numerusform>
            <numerusform>%n added</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n record(s)</source>
        <translation>
            <numerusform>%n record</numerusform>
            <numerusform>%n records</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) hold a character that a book without a master password cannot store (it is kept in Windows-1252):
</source>
        <translation>
            <numerusform>%n record holds a character that a book without a master password cannot store (it is kept in Windows-1252):
</numerusform>
            <numerusform>%n records hold a character that a book without a master password cannot store (it is kept in Windows-1252):
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>
and %n more record(s).</source>
        <translation>
            <numerusform>
and %n more record.</numerusform>
            <numerusform>
and %n more records.</numerusform>
        </translation>
    </message>
</context>
</TS>
