/*
 * Builds the phasing window and runs its exchanges with the drive. onLoad() fills in the limits
 * and the present offset; Command1_Click() collects the readings, has CheckReadings() judge them
 * and writes the average back; Command3_Click() sends the phasing command and doesn't ask whether
 * a check was made. SendReceive() reports through the shared LastCommError, so each exchange is
 * tested before the next one starts.
 */
#include "monitor/phasingwindow.h"

#include "link/drivecmds.h"
#include "link/protocol.h"
#include "link/state.h"
#include "link/steps.h"
#include "monitor/phasingcheck.h"
#include "platform/messagebox.h"
#include "platform/windowids.h"
#include "widgets/numedit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx {

namespace {

const QString kTitle = QStringLiteral("HX4400 Loader");

// The drive words of the check; the same addresses on every release.
constexpr int kPoleCount = 737;
constexpr int kHighCurrent = 970;
constexpr int kLowCurrent = 971;
constexpr int kResolverOffset = 981;
constexpr int kFirstReading = 982;

struct FieldDef {
    const char* name;
    const char* label;
    double minimum;
    double maximum;
    double value;
};
// The rows stand in the order of the pointer array in the constructor, which pairs them by index.
const FieldDef kFields[] = {
    {"current_lock", "High Current Limit:", 0, 30, 0},
    {"current_move", "Low Current Limit:", 0, 30, 0},
    // The range of the offsets the drive accepts: its mark says "refused".
    {"average", "Average Resolver Offset:", kOffsetMin, kOffsetMax, 0},
    {"range", "Max Difference:", 5, 100, 22},
};

// A label's caption without its colon names its control.
QString NameOf(const QString& caption)
{
    QString name = caption;
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

// Makes a labelled box that the program alone fills and adds it to the form as a row. The parent
// owns box and label, so the returned pointer must not be deleted by hand.
QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name, const QString& caption, QFormLayout* form)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAccessibleName(NameOf(caption));
    box->setMaximumWidth(90);
    auto* label = new QLabel(caption, parent);
    label->setBuddy(box);
    form->addRow(label, box);
    return box;
}

// One read; false when it failed (value keeps what it held).
bool ReadWord(int address, QString& value)
{
    // The answer goes into a local string first, so whatever a failed exchange leaves there
    // doesn't reach the caller's value.
    QString text;
    SendReceive(DriveNumber, address, false, true, text, LastCommError);
    if (LastCommError != kNoError)
        return false;
    value = text;
    return true;
}

} // namespace

PhasingWindow::PhasingWindow() : Form(win::ORVELLE)
{
    setWindowTitle(QStringLiteral("Orvelle Phasing Procedure"));

    // The readings, a column on the left.
    auto* readings = new QWidget(this);
    auto* readingsForm = new QFormLayout(readings);
    readingsForm->setContentsMargins(0, 0, 0, 0);
    // Captions count from 0, like the array and the word addresses, but object names count from 1:
    // Reading[0] is orv_1.
    for (int k = 0; k < kPhasingReadings; ++k)
        orv[static_cast<size_t>(k)] = ReadOnlyBox(readings, QStringLiteral("orv_%1").arg(k + 1),
                                                  QStringLiteral("Reading[%1]:").arg(k), readingsForm);

    // "Orvelle Value": the four numeric fields.
    auto* values = new QGroupBox(QStringLiteral("Orvelle Value"), this);
    values->setObjectName(QStringLiteral("Frame1"));
    auto* valuesForm = new QFormLayout(values);
    // Pointers to the members let one loop build the fields and still set each named member. The
    // order must follow kFields: two swapped entries would give a field the caption and range of
    // another.
    NumEdit** fields[] = {&current_lock, &current_move, &average, &range};
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const FieldDef& def = kFields[i];
        auto* field = new NumEdit(values);
        field->setObjectName(QLatin1String(def.name));
        field->setRange(def.minimum, def.maximum);
        field->setSingleStep(1);
        field->setDecimals(0);
        field->setValue(def.value);
        const QString caption = QString::fromLatin1(def.label);
        field->setAccessibleName(NameOf(caption));
        auto* label = new QLabel(caption, values);
        label->setBuddy(field);
        valuesForm->addRow(label, field);
        *fields[i] = field;
    }

    // "Test Value": largest, smallest, spread.
    auto* test = new QGroupBox(QStringLiteral("Test Value"), this);
    test->setObjectName(QStringLiteral("Frame2"));
    auto* testForm = new QFormLayout(test);
    orv_max = ReadOnlyBox(test, QStringLiteral("orv_max"), QStringLiteral("Max Value:"), testForm);
    orv_min = ReadOnlyBox(test, QStringLiteral("orv_min"), QStringLiteral("Min Value:"), testForm);
    difference = ReadOnlyBox(test, QStringLiteral("difference"), QStringLiteral("Diff:"), testForm);

    Command1 = new QPushButton(QStringLiteral("Start Read 32 poles"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Its check for 12-pole motors was never made: the button does nothing.
    Command2 = new QPushButton(QStringLiteral("Start Read 12 poles"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("Go Phasing Procedure "), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    auto* starts = new QHBoxLayout;
    starts->addWidget(Command1);
    starts->addWidget(Command2);
    auto* right = new QVBoxLayout;
    right->addWidget(values);
    right->addWidget(test);
    right->addLayout(starts);
    right->addWidget(Command3);
    right->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->addWidget(readings);
    row->addSpacing(12);
    row->addLayout(right);
    // The layout holds the window at its size hint, so the user can't resize it, and it adapts
    // when onLoad() hides a start button.
    row->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(current_lock, current_move);
    setTabOrder(current_move, average);
    setTabOrder(average, range);
    setTabOrder(range, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
}

void PhasingWindow::onLoad()
{
    HandlerGuard guard(this);
    bool failed = false;
    QString value;
    if (ReadWord(kPoleCount, value)) {
        // Rounded so that the comparisons with whole numbers are exact. With any other count, or
        // after a failed read, both buttons stay as they were.
        const double poles = RoundHalfEven(ReadNumber(value));
        if (poles == 32) {
            Command1->show();
            Command2->hide();
        } else if (poles == 12) {
            Command1->hide();
            Command2->show();
        }
    } else {
        failed = true;
    }
    const std::pair<int, NumEdit*> fields[] = {
        {kResolverOffset, average}, {kHighCurrent, current_lock}, {kLowCurrent, current_move}};
    // The loop goes on after a failure, so one bad word doesn't keep the other fields from being
    // filled.
    for (const auto& [address, field] : fields) {
        if (ReadWord(address, value))
            field->setValue(ReadNumber(value));
        else
            failed = true;
    }
    if (failed)
        ShowCommError(LanguageIndex);
}

void PhasingWindow::Command1_Click()
{
    HandlerGuard guard(this);
    // Nothing of an earlier check stays beside this one's readings.
    for (QLineEdit* box : orv)
        box->setText(QString());
    for (QLineEdit* box : {orv_max, orv_min, difference})
        box->setText(QString());

    // Where the last words are the drive's command registers and its
    // sensor-resistor word, their values are no readings: the check shows
    // the readings there are and gives no verdict, whatever those words hold.
    const int held = PhasingReadingsOf(DriveRelease);
    // Zero-filled, but none of these zeros is judged: a short set and a failed read both return
    // before CheckReadings() is reached.
    std::array<int, kPhasingReadings> readings{};
    for (int k = 0; k < held; ++k) {
        QString value;
        if (!ReadWord(kFirstReading + k, value)) {
            // No verdict from readings that did not all arrive.
            ShowCommError(LanguageIndex);
            return;
        }
        // The box shows the answer as it came, while the arithmetic uses the number WordValue()
        // makes of it. Readings that arrived before a failure stay on display.
        orv[static_cast<size_t>(k)]->setText(value);
        readings[static_cast<size_t>(k)] = WordValue(value);
    }
    // On 3200 to 3205 held is 13, so the message names readings 13 to 15, which are the words 995
    // to 997.
    if (held < kPhasingReadings) {
        MsgBox(QStringLiteral("Readings %1 to %2 are the drive's command registers and sensor-resistor word on this "
                              "release: no verdict.")
                   .arg(held)
                   .arg(kPhasingReadings - 1),
               MsgIcon::Critical, MsgButtons::Ok, kTitle);
        return;
    }

    // The allowed difference is taken from the field at this moment, so a change made there counts
    // from the next check on. With the initial 22, readings from 500 to 522 pass and readings from
    // 500 to 523 abort.
    const PhasingVerdict v = CheckReadings(readings, range->value());
    orv_max->setText(QString::number(v.maximum));
    orv_min->setText(QString::number(v.minimum));
    difference->setText(QString::number(v.spread));
    if (v.abort) {
        MsgBox(QStringLiteral("Phasing ABORT System"), MsgIcon::Critical, MsgButtons::Ok, kTitle);
        return;
    }

    // The average is shown even when it is refused, and before it is written, so the field alone
    // doesn't prove that the drive holds the value.
    average->setValue(v.average);
    if (!v.accepted) {
        MsgBox(QStringLiteral("Average Value is NOT OK"), MsgIcon::Critical, MsgButtons::Ok, kTitle);
        return;
    }
    QString text = QString::number(v.average);
    // The third argument sets this write apart from the read in ReadWord(). The string has to be a
    // variable, because SendReceive() takes it by reference and returns a read's answer in it.
    SendReceive(DriveNumber, kResolverOffset, true, true, text, LastCommError);
    if (LastCommError != kNoError) {
        ShowCommError(LanguageIndex);
        return;
    }
    MsgBox(QStringLiteral("Average Value is OK"), MsgIcon::None, MsgButtons::Ok, kTitle);
}

void PhasingWindow::Command3_Click()
{
    HandlerGuard guard(this);
    // The command registers have no address before a supported drive was
    // connected.
    if (!ReleaseGate())
        return;
    if (!OpenPortIfClosed())
        return;
    InputFlush();
    // Phasing turns the motor: only a drive without any fault is asked to.
    if (!DriveHasNoFault())
        return;
    // Reached only when all three tests above passed; each of them returns early, so none can be
    // skipped on the way to the motor command.
    SendDriveCommand(drivecmd::Autophasing);
}

} // namespace hx
