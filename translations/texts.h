#pragma once

class QCoreApplication;
class QLocale;

// Installs the translation of the program's texts for the first of the locale's languages that has one, else the
// English one (which gives the forms of the texts that count: "1 record", "2 records"). Call it once, before any
// window opens; returns false when not even the English texts could be loaded.
bool installTexts(QCoreApplication& app, const QLocale& locale);
