#pragma once
// HX_LOADER_STATUS, the status and faults window. While it is open it polls
// the drive every 200 ms: a link test (a read of fault word 779), then the two
// fault words into the lamps of the faults page and the control word 640 and
// second status word 643 into the option pairs of the status page. A click on
// a writable option sets or clears one bit of word 640 in the drive.
#include "platform/form.h"

#include <QHash>
#include <QString>

class QGroupBox;
class QLabel;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace hx {

class Lamp;

namespace status {
struct Interlock;
struct OptionPair;
}

class StatusWindow : public Form {
    Q_OBJECT
public:
    StatusWindow();
    ~StatusWindow() override;

    void onLoad() override;
    void onUnload() override;

    // The page switch, by the node's text ("HX4400 Status", "HX4400 Faults";
    // any other node changes nothing). The tree's current item drives it, by
    // mouse or keyboard.
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    // One poll tick. A tick that falls due while one runs (or while a box
    // that it opened is up) is dropped.
    void Timer1_Timer();
    // The two procedures of the tick; each ends early, touching nothing, when
    // the window was closed while its message box was up.
    void ReadFaults();
    void ReadStatus();
    void SetEnglishCaptions();

    // Controls by their names (nullptr for an unknown name).
    Lamp* lamp(const QString& name) const;
    QLabel* label(const QString& name) const;
    QRadioButton* option(const QString& name) const;
    QGroupBox* frame(const QString& name) const;

    QTreeWidget* TreeView1 = nullptr;
    QTimer* Timer1 = nullptr;
    QGroupBox* faults = nullptr;

    // The last value texts read: words 779, 780, 640 and 643.
    QString Text2;
    QString Text3;
    QString Text4;
    QString Text5;

    int PollFailCount = 0;
    int FaultReadFailCount = 0;
    int StatusReadFailCount = 0;

private:
    void buildStatusPage(QWidget* page);
    void buildFaultsPage(QWidget* page);
    void showPage(QWidget* page);
    QSize sizeFor(QWidget* page);
    void fitToCaptions();
    void resetCounts();
    // Reads two words with a procedure's own failure count; true when both
    // came. Its fifth counted failure shows the link box, sets every count
    // to 0 and gives false.
    bool readTwo(int first, int second, QString& firstText, QString& secondText, int& failCount);
    // The lamps take the captions of their shown labels as accessible names.
    void nameLamps();
    void decodeFaults();
    void decodeStatus();
    // A click on the option for 1 (set) or for 0 of a writable pair.
    void optionClicked(const status::OptionPair& pair, bool set);
    // The interlocks of the pair's bit that act before or after its requests.
    void applyInterlocks(const status::OptionPair& pair, bool set, bool before);
    void setInterlockTargets(const status::Interlock& il, bool bitSet);

    QHash<QString, Lamp*> lamps_;
    QHash<QString, QLabel*> labels_;
    QHash<QString, QRadioButton*> options_;
    QHash<QString, QGroupBox*> groups_;
    QWidget* statusPage_ = nullptr;
    QWidget* faultsPage_ = nullptr;
    int windowWidth_ = 0;
    bool ticking_ = false;
};

} // namespace hx
