#pragma once
// HX_LOADER_PARAMETER, the parameter-file editor: opens a parameter image
// file without a drive, shows the parameters its release's data template
// describes with scaled values and units, takes typed values and status
// bits, and saves the image again.
#include "parfiles/imagefile.h"
#include "parfiles/printing.h"
#include "parfiles/templates.h"
#include "platform/form.h"

#include <QString>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolBar;

namespace hx {

class ParameterEditor : public Form {
    Q_OBJECT
public:
    ParameterEditor();

    void onLoad() override;
    void onUnload() override;
    void onActivate() override;
    // Room for the tables of the largest release.
    QSize sizeHint() const override { return QSize(780, 640); }

    // Toolbar commands and handlers, callable as the window's events call them.
    void btnOpen_Click();
    void btnSave_Click();
    void btnPrint_Click();
    // What a print takes from the window: the file names, the table's
    // names, shown values and units, and the status template's bit texts.
    print::Source printSource() const;
    void SetParamCaptions(int languageIndex);
    void molconv(int row);
    void StsConv();
    // Key press in the parameter table: 13 Enter, 8 Backspace, else the character.
    void MSFlexGrid1_KeyPress(int key);
    void MSFlexGrid1_MouseDown(int row, int col);
    void MSFlexGrid1_SelChange();
    void MSFlexGrid2_Click(int col);

    // Controls, also found by objectName.
    QToolBar* tbropen = nullptr;
    QAction* btnOpen = nullptr;
    QAction* btnSave = nullptr;
    QAction* btnPrint = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* source = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* destination = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* numrelease = nullptr;
    QLabel* Label3 = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    QTableWidget* MSFlexGrid2 = nullptr;

    // Hidden state boxes.
    QString openfile = QStringLiteral("0");
    QString salva = QStringLiteral("0");

    int editRow() const { return editRow_; }
    bool editedSinceSave() const { return edited_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mustAsk() const;
    QString saveDialog();
    bool writeTo(const QString& path, bool copyOpened);
    void loadTables();
    void revertTyping();
    void setCellText(int row, int col, const QString& text);
    QString cellText(int row, int col) const;
    int shownLine(int row) const; // template line of a table row, -1 for none
    qint64 rawOf(int row) const;
    QVector<qint64> shownRaw() const;
    void showRefusal(const QStringList& lines);

    tmpl::DataTemplate data_;
    tmpl::StatusTemplate status_;
    image::ImageLines opened_;
    QVector<int> rowLine_;   // table row r (from 1) -> template line rowLine_[r - 1]
    QString openedFile_;     // the file read at the open: where the name's links ended
    QString lastSaveName_;   // the name last saved from this window
    int editRow_ = -1;
    int statusRow_ = -1;     // the STATUS row whose bits the bit table shows
    bool edited_ = false;    // a value or bit changed since the last open or save
};

} // namespace hx
