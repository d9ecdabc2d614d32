<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AboutWindow</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddWindow</name>
    <message>
        <source>Add New Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning: Do Not  include BANK or EMAIL passwords in case your system is hacked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information put into the File</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppInfo</name>
    <message>
        <source>Version %1.%2.%3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BookMenu</name>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n record(s)</source>
        <translation>
            <numerusform>%n record</numerusform>
            <numerusform>%n records</numerusform>
        </translation>
    </message>
    <message>
        <source>Book</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Earlier Books...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>

It can be read as Windows-1252 instead, the character set of Western European Windows programs; the preview then shows what was read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was imported. </source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) added to the book.</source>
        <translation>
            <numerusform>%n record was added to the book.</numerusform>
            <numerusform>%n records were added to the book.</numerusform>
        </translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was exported. </source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) written to &quot;%1&quot;.</source>
        <translation>
            <numerusform>%n record was written to &quot;%1&quot;.</numerusform>
            <numerusform>%n records were written to &quot;%1&quot;.</numerusform>
        </translation>
    </message>
    <message>
        <source>The book becomes the earlier book kept at %1, with %2.%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an unknown number of records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> The book as it is now is kept among the earlier books first, so that this can be undone too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>

That earlier book is protected: the book becomes protected with the master password that earlier book was saved with. No plain copy of the book is kept once it is protected: the book as it is now and its plain earlier books are removed, so this cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>

That earlier book is plain: the book is then no longer protected, and anyone who can read the file can read every login.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was restored. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The earlier book was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record windows close first. One of them holds changes that were not filed, and they are lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read as Windows-1252</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge Copies...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*);;CSV files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source> %n deletion mark(s) kept.</source>
        <translation>
            <numerusform> %n deletion mark kept.</numerusform>
            <numerusform> %n deletion marks kept.</numerusform>
        </translation>
    </message>
    <message>
        <source>Check Book...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CheckBookWindow</name>
    <message>
        <source>very weak password (%1 bits)</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>reused password, %n other record(s)</source>
        <translation>
            <numerusform>reused password, %n other record</numerusform>
            <numerusform>reused password, %n other records</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>reused answer %1, %n other record(s)</source>
        <translation>
            <numerusform>reused answer %1, %n other record</numerusform>
            <numerusform>reused answer %1, %n other records</numerusform>
        </translation>
    </message>
    <message>
        <source>weak password (%1 bits)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>guessable answer %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>old password, unchanged since %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>in the breach list (seen %Ln time(s))</source>
        <translation>
            <numerusform>in the breach list (seen %Ln time)</numerusform>
            <numerusform>in the breach list (seen %Ln times)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>one-time codes kept beside their passwords in %n record(s)</source>
        <translation>
            <numerusform>one-time code kept beside its password in %n record</numerusform>
            <numerusform>one-time codes kept beside their passwords in %n records</numerusform>
        </translation>
    </message>
    <message>
        <source>(information: the second factor then lives beside the first)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What to fix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A plain book keeps no change times, so old passwords are not found. A record left out of the check in a plain book stays out only until the program ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Records checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show Ignored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ignore in Check Book</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Breach List...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Book</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>record %1, %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left out of the check</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) checked</source>
        <translation>
            <numerusform>%n record checked</numerusform>
            <numerusform>%n records checked</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing to fix.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n finding(s).</source>
        <translation>
            <numerusform>%n finding.</numerusform>
            <numerusform>%n findings.</numerusform>
        </translation>
    </message>
    <message>
        <source>The check was cancelled: the rows show what it found before.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book could not be read to its end: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No breach list is chosen. &quot;Breach List...&quot; compares each password with a list you downloaded; nothing is sent anywhere.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The passwords were compared with the breach list &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check &amp;Again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was changed: the book is not as it was when it was checked. It is checked again now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was changed. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record %1, %2, is left out of the check from now on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record %1, %2, is checked again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Breach List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChildWindow</name>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CopyMergeCommand</name>
    <message>
        <source>The copy brought nothing new.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy was merged: %1 added, %2 changed, %3 deleted, %4 changed on both sides.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; is not merged, and stays where it is. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no conflict copy of the book beside it: nothing to merge.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>A sync tool left %n copy(ies) of the book beside it, changed on another machine. Merge the changes into the book now?</source>
        <translation>
            <numerusform>A sync tool left %n copy of the book beside it, changed on another machine. Merge the changes into the book now?</numerusform>
            <numerusform>A sync tool left %n copies of the book beside it, changed on another machine. Merge the changes into the book now?</numerusform>
        </translation>
    </message>
    <message>
        <source>Merge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; is protected by another master password. Type that password to merge it; the book keeps its own.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was merged. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy is kept among the earlier books.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy is removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep as Earlier Book</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; is protected by another master password than the book.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; is not protected by a master password, and the book is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every earlier book of this book is protected by its own master password. Keep the copy among the earlier books, written anew under this book&apos;s master password, or remove it?

What the copy brings is merged into the book either way. Removing it deletes the copy&apos;s file: it is then not listed among the earlier books and cannot be restored.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EarlierBooksWindow</name>
    <message>
        <source>Earlier Books</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Before every change the book as it was is kept: the last 10. Restoring one makes it the book again, protection included; the book as it is now is kept first, so a restore can be undone too. A protected earlier book saved under another master password shows its count once that password has opened it. Each row says what the change after it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Earlier books, the newest first:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Earlier books</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kept at</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change after it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Restore...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown (protected)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown (unreadable)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No earlier book is kept yet.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditListWindow</name>
    <message>
        <source>Select A Record to Edit/Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Record Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the Record Number</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditWindow</name>
    <message>
        <source>Information has been put in the File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record has been change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record has been Deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record has been deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit / Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own field</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExportWindow</name>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export file holds every password of the book in the clear, with every other field: anyone who can read the file can read every login, even when the book is protected by a master password. Keep the file where only you can read it, and delete it once it has served.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Layout:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Safe for spreadsheets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Safe for spreadsheets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A spreadsheet works out a field that begins with =, +, -, @, a tab or a carriage return as a formula. Safe for spreadsheets puts an apostrophe in front of each such field, so that it is shown as text. Such a file will not import back exactly: the apostrophes stay in the fields.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Goes on to choose the file to write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>2. Other software is available at:  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4. Direct all questions to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help 1 -- General Information.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImportMappingWindow</name>
    <message>
        <source>Nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One-time code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own field &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import: Choose the Columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The header of this file is of no layout this program knows. Say what each column is; the first rows below show how they would be filed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Column &quot;%1&quot;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Column &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;First rows as they would be filed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First rows as they would be filed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK is not offered while no column is the Website, the Web Location or the User Name: choose one of them for a column.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Goes on to the import preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. First values: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImportPreviewWindow</name>
    <message numerus="yes">
        <source>%n row(s)</source>
        <translation>
            <numerusform>%n row</numerusform>
            <numerusform>%n rows</numerusform>
        </translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; (%2) holds %3. %4 will be added to the book; %5 will not.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No row can be added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Rows that will not be added:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows that will not be added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds %1 to the book</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; (filled in %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns the layout does not use: %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A plain book cannot keep them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each is kept as an own field named after it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>A field holds no line break, so each line break inside a field becomes &quot;%1&quot;: in %n row(s).</source>
        <translation>
            <numerusform>A field holds no line break, so each line break inside a field becomes &quot;%1&quot;: in %n row.</numerusform>
            <numerusform>A field holds no line break, so each line break inside a field becomes &quot;%1&quot;: in %n rows.</numerusform>
        </translation>
    </message>
    <message>
        <source>This book is plain: it stores the characters of Windows-1252 and the eleven fields only. Protecting it first with a master password (Security, Set Master Password...) lets it store every alphabet, notes, one-time codes, further web locations, own fields and tags, and then nothing of these rows is lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows &amp;added with a remark:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows added with a remark</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Line breaks kept in the notes of %n row(s).</source>
        <translation>
            <numerusform>Line breaks kept in the notes of %n row.</numerusform>
            <numerusform>Line breaks kept in the notes of %n rows.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) hold a one-time code this program cannot use (HOTP, or malformed): each is kept as a hidden own field named after its column.</source>
        <translation>
            <numerusform>%n row holds a one-time code this program cannot use (HOTP, or malformed): each is kept as a hidden own field named after its column.</numerusform>
            <numerusform>%n rows hold a one-time code this program cannot use (HOTP, or malformed): each is kept as a hidden own field named after its column.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) in the trash or Recycle Bin of the source are not added.</source>
        <translation>
            <numerusform>%n row in the trash or Recycle Bin of the source is not added.</numerusform>
            <numerusform>%n rows in the trash or Recycle Bin of the source are not added.</numerusform>
        </translation>
    </message>
    <message>
        <source>C&amp;hoose Columns...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Says by hand what each column of the file is</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) end before the header&apos;s last column: the fields they lack are read as empty.</source>
        <translation>
            <numerusform>%n row ends before the header&apos;s last column: the fields it lacks are read as empty.</numerusform>
            <numerusform>%n rows end before the header&apos;s last column: the fields they lack are read as empty.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) are marks of records deleted; a plain book keeps none.</source>
        <translation>
            <numerusform>%n row is the mark of a record deleted; a plain book keeps none.</numerusform>
            <numerusform>%n rows are marks of records deleted; a plain book keeps none.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) are marks of records deleted: %1 kept with the book&apos;s, %2 the book holds already. A record of the book is never taken away by an import.</source>
        <translation>
            <numerusform>%n row is the mark of a record deleted: %1 kept with the book&apos;s, %2 the book holds already. A record of the book is never taken away by an import.</numerusform>
            <numerusform>%n rows are marks of records deleted: %1 kept with the book&apos;s, %2 the book holds already. A record of the book is never taken away by an import.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LicenseWindow</name>
    <message>
        <source>Your acceptance of the License could not be saved.<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
The program opens this time; the License will be shown again at the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>License</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software License Agreement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must read the License Agreement in order to continue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I accept terms of the  License.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I do not accept terms of the  License.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next &gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinePrinter</name>
    <message>
        <source>The print system dropped the job.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not take the job; nothing was printed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source><byte value="xd"/>
<byte value="xd"/>
Check that the printer is set up and ready, then print again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No printer is set up.<byte value="xd"/>
<byte value="xd"/>
Set up a printer as the system&apos;s default printer, then print again.</source>
        <translation type="unfinished"></translation>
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
    <name>ListWindow</name>
    <message>
        <source>Note:  If no Names appear use ADD NAME Option immediately.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lists only the records whose website, web location or user name holds the text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rec.No.  Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rec.No.   Name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Listing</name>
    <message>
        <source>Security Ques. %1  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    Ans.%1  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date:  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Website                     :  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web Location (URL)  :  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Name                 :  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password                   :  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Item 1  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address Book Listing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Varnolet Listing</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginCommands</name>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy User Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Web Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The clipboard was cleared.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a record in the list first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 not copied: the clipboard is not available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 copied; the clipboard clears in %2 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The desktop did not open the web location.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy One-Time Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One-time code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web location %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainFrame</name>
    <message>
        <source>MDIForm1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit/Delete Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Maker</name>
    <message>
        <source>3. This program was designed by the Varnolet Project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Varnolet may be copied and given away freely; it comes with no warranty of any kind.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MasterPasswordWindow</name>
    <message>
        <source>Unlock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Master Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Master Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Master Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book &quot;%1&quot; is protected. Type its master password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the new master password of the book &quot;%1&quot; twice.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>

The earlier books kept in the clear (Book, Earlier Books...) are deleted, so that no plain copy of the book is kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the master password of the book &quot;%1&quot;, then the new one twice.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the master password of the book &quot;%1&quot;. The book is then written plain: anyone who can read the file can read every login.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;urrent password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master &amp;password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Repeat it:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caps Lock is on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strength: %1 (%2 bits).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> A master password of at least %1 bits is advised.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The master password may not be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The two new passwords differ: type the same password in both boxes.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MergePreviewWindow</name>
    <message>
        <source>Added there: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changed there: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted there: %1; the change made to it here is dropped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted there: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changed on both sides: %1 (%2); the newer value stays, the other is kept as an own field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted here, changed there later: %1 comes back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; (left by %2) brings nothing new. Merge keeps it among the earlier books.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; (left by %2) brings: %3 added, %4 changed, %5 deleted, %6 changed on both sides. The book as it is now is kept among the earlier books, so the merge can be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge Copies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;What the copy brings:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What the copy brings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No earlier book that both copies come from was found, so every record of both is kept once: records deleted on one machine may come back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Merge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files what the copy brings in one change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted here, still in the older copy: %1 comes back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy is older than every deletion this book still remembers, so every record of both is kept once: records deleted since the copy was made may come back.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageBoxes</name>
    <message>
        <source>Do you want to continue ? </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OneTimeCode</name>
    <message>
        <source>The one-time code has no secret.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The one-time code&apos;s secret is not valid Base32 (the letters A to Z and the digits 2 to 7).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HOTP codes are not supported: their counter cannot be kept in step.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The address is not an otpauth://totp/ address of a time-based one-time code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The one-time code&apos;s algorithm &quot;%1&quot; is unknown: it is SHA1, SHA256 or SHA512.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The one-time code has &quot;%1&quot; digits: it has 6, 7 or 8.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The one-time code&apos;s period &quot;%1&quot; is not a number of seconds from 1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The one-time code&apos;s address has no secret.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The one-time code&apos;s text is longer than %1 bytes.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OneTimeCodeEditor</name>
    <message>
        <source>One-Time Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One-time code address or secret</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From Picture...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show QR Code...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a Picture of a QR Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.pbm *.pgm *.ppm);;All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No one-time code was set. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The QR code in the picture is not the otpauth:// address of a one-time code. No one-time code was set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The QR code shows the one-time code&apos;s secret on the screen: anyone who sees it, or a camera pointed at it, can make the codes too. Show it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The QR code of this one-time code cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OneTimeCodeQrWindow</name>
    <message>
        <source>QR Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QR code of the one-time code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QR code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan it with the authenticator on your phone, then close this window.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OneTimeCodeView</name>
    <message>
        <source>One-time code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One-time code: %1 (%2 s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One-time code not shown: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1, %n second(s) left</source>
        <translation>
            <numerusform>%1, %n second left</numerusform>
            <numerusform>%1, %n seconds left</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PrintProgress</name>
    <message numerus="yes">
        <source>%1 of %n pages printed</source>
        <translation>
            <numerusform>%1 of %n pages printed</numerusform>
            <numerusform>%1 of %n pages printed</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrintWindow</name>
    <message>
        <source>Print Records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Single Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Single Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print All Records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Record Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is empty.<byte value="xd"/>
<byte value="xd"/>
Use ADD NAME option now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn on the printer</source>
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
    <name>QrCode</name>
    <message>
        <source>&quot;%1&quot; is larger than a picture of a QR code can be (at most %2), so it is not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a picture of %2 × %3 pixels, more than a picture of a QR code can be (at most %4 million pixels), so it is not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a picture that can be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture could not be read. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a regular file (it is a pipe, a device or a directory), so it is not read as a picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No QR code was found in &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordExtrasPanel</name>
    <message>
        <source>Notes, web locations, own fields and tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More web locations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Web Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Own Field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web location %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Own Field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 copies the value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own field %1: name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own field %1: value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own field %1: hidden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove own field %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes, more web locations, own fields and tags are kept once the book is protected with a master password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changed: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordListPanel</name>
    <message>
        <source>Records</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SecurityMenu</name>
    <message>
        <source>Security</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Master Password...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Master Password...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Master Password...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock	</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plain book</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protected, unlocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protected, locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The master password is set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The master password is changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A window holds changes that were not filed. Locking closes it, and they are lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SecuritySeams</name>
    <message>
        <source>very weak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>weak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fair</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>strong</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>very strong</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectWindow</name>
    <message>
        <source>Select A Record To  Be Viewed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Record Number</source>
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
and %n more records.</numerusform>
            <numerusform>
and %n more records.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot;: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create a new file beside &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not remove the old copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create &quot;%1&quot; to replace &quot;%2&quot;: something else of that name (a directory or a link) is in its way.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not set the permissions of</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not flush</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not replace &quot;%1&quot; by &quot;%2&quot;: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not keep the book as it was in the folder &quot;%1&quot;: %2 The book was not changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 earlier books already bear the time of this change.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book &quot;%1&quot; is not protected by a master password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The master password is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1 has more than %2 fields: expected the rows of an export, which have a few dozen fields at most.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: a field opened by a double quote (&quot;) is never closed: expected a closing double quote before the end of the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: a field in double quotes is followed by &quot;%2&quot;: expected a comma or the end of the line after its closing double quote.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line 1: the file is in UTF-16; expected UTF-8 or Windows-1252 text. Save it as UTF-8 and import it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1 holds the byte 0x%2, which no text file holds: expected comma-separated text, not binary data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1 is not valid UTF-8 (byte 0x%2): expected UTF-8 text. The file may be in Windows-1252.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The character set Windows-1252 is not available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another running copy of the program is changing &quot;%1&quot; (lock &quot;%2&quot;).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create the lock &quot;%1&quot;: the directory cannot be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create the lock &quot;%1&quot; for &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not follow the link &quot;%1&quot; to the login book.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The link &quot;%1&quot; to the login book keeps changing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1 of the data file &quot;%2&quot; is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data file &quot;%1&quot; holds %2 lines, which is not a whole number of records of %3 lines.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record %1 (website &quot;%2&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds a character that a book without a master password cannot store (it is kept in Windows-1252): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book &quot;%1&quot; would hold a zero character, or the mark of a protected book, in its first %2 bytes, and would then be taken for a damaged protected book: it is not written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book &quot;%1&quot; is protected by a master password already.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data file &quot;%1&quot; is read-only: its owner may not write it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book &quot;%1&quot; was protected, and is now empty. Write a new plain book?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no master password&apos;s key to protect &quot;%1&quot; with.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no earlier book &quot;%1&quot; (any more).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The earlier book &quot;%1&quot; cannot be read as a book of eleven lines per record.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The earlier book &quot;%1&quot; is not protected by a master password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The earlier book &quot;%1&quot; is protected by the master password it was saved with: open it with that password first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The earlier book &quot;%1&quot; cannot be read as a book of eleven lines per record, so it is not restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The earlier book &quot;%1&quot; could not be written under the new master password, so it was removed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a symbolic link, which is never followed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>something that is no folder is in its place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it belongs to another user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>others than its owner may write in it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; in it is a symbolic link, which is never followed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder of earlier books &quot;%1&quot; is not used: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a regular file (it is a pipe, a device or a directory), so it is not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is %2 bytes (%3) long, more than any file of its kind can be (at most %4), so it is not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is the login book itself; the export needs a file of its own.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this program&apos;s own export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line 1: the file is empty; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: the header &quot;%2&quot; is not one this program knows; </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an empty row.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 fields, where the header has %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no website, web location, user name, password or notes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 holds &quot;%2&quot;, a character a plain book cannot store; protecting the book first would keep this row.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no protected memory for the master password&apos;s key.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to derive the key of the master password (%1 are needed).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; begins as a protected book does, but is none (it is damaged, or another kind of file).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The protected book &quot;%1&quot; is cut short: it holds %2 bytes, fewer than the %3 of its header and seal.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The protected book &quot;%1&quot; names a key derivation or a cipher this program does not know (it is damaged).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The protected book &quot;%1&quot; asks for a key derivation of %2 passes over %3 bytes of memory, beyond what any book of this program asks for (at most %4 passes, %5, and %6 passes over %7 at once): it is damaged, and is not opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The header of the protected book &quot;%1&quot; is damaged: its checksum does not match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The master password is wrong.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key derivation&apos;s cost is out of bounds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book &quot;%1&quot; is protected by a master password and is locked: unlock it first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book &quot;%1&quot; was protected anew (another master password, or another book put in its place) since it was unlocked: unlock it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The protected book &quot;%1&quot; is damaged: its contents are not what was written with its master password (a byte changed, missing or added).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data file &quot;%1&quot; ends before the end of record %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data file &quot;%1&quot; ends inside record %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no record %1 in &quot;%2&quot;: records count from 1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>There is no record %1 in &quot;%2&quot;, which holds %n record(s).</source>
        <translation>
            <numerusform>There is no record %1 in &quot;%2&quot;, which holds %n records.</numerusform>
            <numerusform>There is no record %1 in &quot;%2&quot;, which holds %n records.</numerusform>
        </translation>
    </message>
    <message>
        <source>Record %1 of &quot;%2&quot; is no longer the record that was read (the file was changed meanwhile).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; holds a line break, which cannot be stored in &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; holds half of a character, which cannot be stored in &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; holds a zero character, which cannot be stored in &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; holds a character that cannot be stored in &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The character set of &quot;%1&quot; (Windows-1252) is not available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web Location (URL)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Security Ques.1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Security Ques,  2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Security Ques. 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Item 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds a one-time code, notes, a further web location, an own field or a tag, which a book without a master password cannot keep.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) hold a one-time code, notes, a further web location, an own field or a tag, which a book without a master password cannot keep:
</source>
        <translation>
            <numerusform>%n record holds a one-time code, notes, a further web location, an own field or a tag, which a book without a master password cannot keep:
</numerusform>
            <numerusform>%n records hold a one-time code, notes, a further web location, an own field or a tag, which a book without a master password cannot keep:
</numerusform>
        </translation>
    </message>
    <message>
        <source>The protected book &quot;%1&quot; is damaged: a mark of a deleted record is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The protected book &quot;%1&quot; was written by a newer program (format version %2; this one knows versions %3 to %4): it is not opened, and never written over. Open it with the newer program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The protected book &quot;%1&quot; is damaged: its header names format version %2, which no program writes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The protected book &quot;%1&quot; is damaged: two of its records have the same identity.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The protected book &quot;%1&quot; is damaged: record %2 %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>has a malformed identity or extras line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record holds a one-time code, notes, a further web location, an own field or a tag, which only a book protected by a master password keeps, and cannot be stored in &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not keep the copy &quot;%1&quot; in the folder &quot;%2&quot;: %3 The copy stays where it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder cannot be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One-Time Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web Locations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own Fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other value of %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book &quot;%1&quot; is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book &quot;%1&quot; cannot be read as a book of eleven lines per record.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; is gone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; is not a regular file: it is not merged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; is protected by a master password and the book is not: it is not merged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; is another book altogether: it holds no record of this book. It is not merged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n changed</source>
        <translation>
            <numerusform>%n changed</numerusform>
            <numerusform>%n changed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n deleted</source>
        <translation>
            <numerusform>%n deleted</numerusform>
            <numerusform>%n deleted</numerusform>
        </translation>
    </message>
    <message>
        <source>There is no book &quot;%1&quot; to merge the copy into.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not remove the copy &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The copy &quot;%1&quot; is not protected by a master password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitwarden&apos;s CSV layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KeePassXC&apos;s CSV layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This program&apos;s own layout (every field, extra and identity)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The security questions and answers, Item 1, the own fields and the tags after the first (the folder) went into Bitwarden&apos;s custom fields, each under its own name; the further web locations follow the first in its web location column.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The security questions and answers, Item 1, the own fields, the further web locations and the tags after the first (the group) went into the notes, one labelled line each (&quot;Answer 1: ...&quot;).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chrome, Edge or Opera export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firefox export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitwarden export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>favourite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reprompt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KeePassXC export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1Password export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>archived</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LastPass export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Safari or Apple Passwords export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Safari or 1Password export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dashlane export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proton Pass export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NordPass export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KeePass 2 export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enpass export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>expected the header line of a known export, in any order, one of:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the one-time code</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n further web location(s)</source>
        <translation>
            <numerusform>%n further web location</numerusform>
            <numerusform>%n further web locations</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n own field(s)</source>
        <translation>
            <numerusform>%n own field</numerusform>
            <numerusform>%n own fields</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tag(s)</source>
        <translation>
            <numerusform>%n tag</numerusform>
            <numerusform>%n tags</numerusform>
        </translation>
    </message>
    <message>
        <source>its times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a CSV file with the columns chosen by hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>record %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1 (%2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder, not an entry.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in the trash or Recycle Bin of the source.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the same record as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>already in the book as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the same record as %1, which has changed since: the book&apos;s is kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the same login as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another password for %1 than %2; both are kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a plain book cannot keep %1; protecting the book first keeps it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder of locks &quot;%1&quot; is not used: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not lock &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is no folder, or a link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>others than its owner may use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The breach list &quot;%1&quot; was searched no further: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line near byte %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a line &quot;HASH:COUNT&quot; (40 hexadecimal digits, a colon, a count)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>out of order (the list must be sorted by hash)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not read at byte %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a SHA-1 hash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a deletion mark holds the id of a record and the time of its deletion alone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a deletion mark of the record of %1, which is added: the record is kept, the mark is not.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a deletion mark of %1, which the book holds: the record is kept, the mark is not.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StoreMessages</name>
    <message>
        <source>Nothing was added; the File is as it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was saved; the File is as it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was deleted; the File is as it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This record was changed or removed in the File since this window was opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The File &quot;pbook.dat&quot; is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The File &quot;pbook.dat&quot; is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book is locked: unlock it with its master password first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The master password is wrong.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The File is in use by another running copy of Varnolet. Close that copy and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The book is read-only: its File &quot;pbook.dat&quot; may be read but not written. Make the file writable to change the book.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The File &quot;pbook.dat&quot; could not be read or written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change that box and press &quot;File Information&quot; again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change that box and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This window holds no record: the record could not be read when the window was opened, so it cannot be %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Choose &quot;Exit&quot; and select the record again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Directory is empty.<byte value="xd"/>
<byte value="xd"/>
Use ADD NAME Option now</source>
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
</context>
<context>
    <name>SystemInfo</name>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ViewWindow</name>
    <message>
        <source>Selected Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Own field</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WebLocation</name>
    <message>
        <source>The web location was not opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is longer than %1 characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds a control character (U+%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the Web Location (URL) box is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only http and https addresses are opened, not &quot;%1:&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a web address.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeWindow</name>
    <message>
        <source>Welcome</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
