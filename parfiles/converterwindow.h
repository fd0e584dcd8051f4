#pragma once
// HX_LOADER_CONV32, HX_LOADER_CONV40 and HX_LOADER_CONV52: the three
// converter windows. One window class, driven by one data row each.
#include "parfiles/converter.h"
#include "platform/form.h"

#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace hx {

// What tells the three converter windows apart.
struct ConverterRow {
    QString id;              // window id
    const char* procedure;   // the conversion procedure's name
    // Captions, [0] Italian (the design captions), [1] English.
    const char* label1[2];
    const char* label2[2];
    const char* openCaption[2];
    const char* saveCaption[2];
    const char* openTitle;   // dialog titles, the same in every language
    int openDigits;          // the filter's release digits
    const char* saveTitle;
    int saveDigits;
    conv::Table table;
};

// The three rows: 3.0 to 3.2, 3.0 to 4.0, 5.0 to 5.2.
const ConverterRow& ConverterRowOf(const QString& id);

class ConverterWindow : public Form {
    Q_OBJECT
public:
    explicit ConverterWindow(const ConverterRow& row);

    void onLoad() override;

    // The buttons' handlers.
    void openfile_Click();
    void savefile_Click();
    void startconversion_Click();

    const ConverterRow& row() const { return row_; }

    // Controls, also found by objectName.
    QLabel* Label1 = nullptr;
    QLineEdit* source = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* destinatary = nullptr;
    QPushButton* openfile = nullptr;
    QPushButton* savefile = nullptr;
    QPushButton* startconversion = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

private:
    QString dialogFolder(const QString& lastName) const;

    const ConverterRow& row_;
    QString sourceName_;   // the source file name stored by Open
    QString lastOpenName_; // the last name each dialog confirmed
    QString lastSaveName_;
};

// Registers the three converter windows (part of RegisterParfilesWindows).
void RegisterConverterWindows();

} // namespace hx
