// The editor's traffic with the drive: the read pass, the live refresh, the
// field writes and the motor copy.
#include "editor/editorwindow.h"

#include "editor/fields.h"
#include "editor/motortable.h"
#include "link/drivecmds.h"
#include "link/protocol.h"
#include "link/state.h"
#include "platform/messagebox.h"
#include "widgets/numedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

namespace hx {

using namespace editor;

namespace {

QString Localised(const char* italian, const char* english)
{
    return QString::fromUtf8(LanguageIndex == 0 ? italian : english);
}

} // namespace


void EditorWindow::setCheckValue(QCheckBox* b, int raw)
{
    if (raw == 0 || raw == 1) {
        b->setTristate(false);
        b->setCheckState(raw ? Qt::Checked : Qt::Unchecked);
    } else {
        b->setCheckState(Qt::PartiallyChecked); // a raw value the box cannot show
    }
}

void EditorWindow::showRead(const QString& field, int conv, const QString& text)
{
    const Conv c = static_cast<Conv>(conv);
    const int raw = WordValue(text);
    switch (c) {
    case Conv::Raw:
    case Conv::Times10:
    case Conv::Div10:
    case Conv::Div100:
    case Conv::Div1000:
        num(field)->setValue(ShownValue(c, raw));
        break;
    case Conv::Text:
    case Conv::Carrier:
        box(field)->setText(text);
        break;
    case Conv::Check:
        setCheckValue(check(field), raw);
        break;
    case Conv::Pair: {
        QRadioButton* ptc = option(QStringLiteral("selptc"));
        QRadioButton* ntc = option(QStringLiteral("selntc"));
        (raw == 0 ? ptc : ntc)->setChecked(true);
        break;
    }
    }
}

// ---- The read pass ----

void EditorWindow::Command2_Click()
{
    HandlerGuard guard(this);
    int failures = 0;
    for (const ReadStep& step : ReadPassPlan(DriveRelease)) {
        if (!step.row) {
            // The mirror fields take what their twins hold, read or not.
            for (const auto& [copy, from] : {std::pair{"ind_mot", "lwmot"}, std::pair{"res_mot", "rwmot"}}) {
                num(QLatin1String(copy))->setValue(num(QLatin1String(from))->value());
                setUnconfirmed(control(QLatin1String(copy)), isUnconfirmed(QLatin1String(from)));
            }
            continue;
        }
        const ReadRow& row = *step.row;
        const QString field = QLatin1String(row.field);
        QString value; // a fresh text for every read
        SendReceive(DriveNumber, step.address, false, true, value, LastCommError);
        const bool ok = LastCommError == kNoError;
        if (ok)
            showRead(field, int(row.conv), value);
        markField(field, !ok);
        if (!ok) {
            if (++failures == 20) {
                boxed(ShowLinkErrorBox);
                return;
            }
            if (row.conv == Conv::Pair)
                showRead(field, int(row.conv), QStringLiteral("0")); // below the 20th: as for 0
            continue;
        }
        // The exchange variables that the user edits go back to the drive as
        // they were read.
        for (const VarWrite& v : kVarWrites) {
            if (field != QLatin1String(v.field))
                continue;
            varTexts_.insert(field, value);
            writeRule(field, v.word, [value] { return value; }, {}, {}, false);
            if (!guard.alive())
                return;
        }
    }
    Timer1->start();
}

// ---- The live refresh ----

void EditorWindow::Timer1_Timer()
{
    // A tick never runs beneath a box of the editor: the box's event loop is
    // the only way a tick can fall due inside another handler.
    if (busy_ > 0)
        return;
    HandlerGuard guard(this);
    if (PollErrorCount == 10) {
        linkLost();
        return;
    }
    for (const LiveRead& r : kLiveReads) {
        const QString field = QLatin1String(r.field);
        QString value;
        SendReceive(DriveNumber, r.word, false, true, value, LastCommError);
        if (LastCommError == kNoError) {
            showRead(field, int(r.conv), value);
            markField(field, false);
            continue;
        }
        markField(field, true);
        if (++PollErrorCount == 10) {
            linkLost();
            return;
        }
    }
}

void EditorWindow::linkLost()
{
    boxed([this] { LinkLostSteps(*this); }); // the window is gone afterwards: no control is touched
    PollErrorCount = 0;
}

// ---- Field writes ----

EditorWindow::Outcome EditorWindow::writeRule(const QString& field, int address,
                                              const std::function<QString()>& text,
                                              const std::function<void()>& before,
                                              const std::function<void()>& after, bool optionButton,
                                              const std::function<void()>& giveUpBox)
{
    HandlerGuard guard(this);
    if (address <= 0)
        return Outcome::Refused;
    // The fields that show the value written: the field and its mirror twin.
    QStringList written{field};
    if (const NumericWrite* n = NumericWriteOf(field); n && n->mirror)
        written << QLatin1String(n->mirror);
    for (int tries = 0;; ++tries) {
        if (tries == 5) {
            for (const QString& f : written + FieldsShowing(address, DriveRelease))
                markField(f, true);
            boxed([&giveUpBox] { giveUpBox ? giveUpBox() : ShowLinkErrorBox(); });
            return guard.alive() ? Outcome::GaveUp : Outcome::Closed;
        }
        if (!optionButton)
            Timer1->stop();
        QString value = text();
        if (before)
            before();
        SendReceive(DriveNumber, address, true, true, value, LastCommError);
        if (after)
            after();
        if (LastCommError == kNoError) {
            if (!Timer1->isActive())
                Timer1->start();
            for (const QString& f : written)
                markField(f, false);
            return Outcome::Written;
        }
    }
}

EditorWindow::Outcome EditorWindow::NumericChanged(const QString& field)
{
    const NumericWrite* entry = NumericWriteOf(field);
    if (!entry || !num(field))
        return Outcome::Refused;
    return writeNumeric(*entry, num(field)->previousValue());
}

EditorWindow::Outcome EditorWindow::writeNumeric(const NumericWrite& entry, double previous,
                                                  const std::function<void()>& giveUpBox)
{
    if (entry.only32xx && Is5200(DriveRelease))
        return Outcome::Refused;
    NumEdit* f = num(QLatin1String(entry.field));
    const double raw = RawOf(entry.factor, f->value());
    if (!FitsWord(raw)) {
        // The word cannot hold it: nothing is sent and the field goes back.
        HandlerGuard guard(this);
        const double lowest = RawOf(entry.factor, 1) == 0 ? 0 : -32768 / RawOf(entry.factor, 1);
        const double highest = RawOf(entry.factor, 1) == 0 ? 0 : 32767 / RawOf(entry.factor, 1);
        // The field by its label, without the label's colon.
        const QString name = f->accessibleName().remove(QRegularExpression(QStringLiteral("\\s*:\\s*$")));
        const QString text = (LanguageIndex == 0
                                  ? QString::fromUtf8("%1: il valore %2 non entra nella parola del drive (da %3 a %4).")
                                  : QStringLiteral("%1: the value %2 does not fit the drive's word (%3 to %4)."))
                                 .arg(name, f->textOf(f->value()), f->textOf(lowest), f->textOf(highest));
        f->setValue(previous);
        showBox(text, MsgIcon::Exclamation);
        return guard.alive() ? Outcome::Refused : Outcome::Closed;
    }
    NumEdit* twin = entry.mirror ? num(QLatin1String(entry.mirror)) : nullptr;
    QList<NumEdit*> linked;
    for (const char* l : entry.links)
        if (l)
            linked << num(QLatin1String(l));
    return writeRule(
        QLatin1String(entry.field), AddressOf(entry.word, DriveRelease),
        [f, &entry] { return ValueText(RawOf(entry.factor, f->value())); },
        [f, twin] {
            if (twin)
                twin->setValue(f->value());
        },
        [f, linked] {
            for (NumEdit* l : linked)
                l->setMaximum(RoundHalfEven(f->value()));
        },
        false, giveUpBox);
}

EditorWindow::Outcome EditorWindow::CheckClicked(const QString& field)
{
    const CheckWrite* entry = CheckWriteOf(field);
    if (!entry || (entry->only32xx && Is5200(DriveRelease)))
        return Outcome::Refused;
    if (field == QLatin1String("notchenable"))
        return notchClicked();
    if (field == QLatin1String("i2tenable"))
        return i2tClicked();
    QCheckBox* b = check(field);
    return writeRule(
        field, AddressOf(entry->word, DriveRelease),
        [b] { return b->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"); }, {}, {}, false);
}

// Switching the notch filter on needs a good read of word 975 showing the
// IGBT I2T protection off; a failed read is a failed attempt. Switching it
// off writes "0" without a read.
EditorWindow::Outcome EditorWindow::notchClicked()
{
    QCheckBox* notch = check(QStringLiteral("notchenable"));
    if (notch->checkState() != Qt::Checked)
        return writeRule(QStringLiteral("notchenable"), 981, [] { return QStringLiteral("0"); }, {}, {}, false);
    HandlerGuard guard(this);
    for (int tries = 0;; ++tries) {
        if (tries == 5) {
            setUnconfirmed(notch, true);
            boxed(ShowLinkErrorBox);
            return guard.alive() ? Outcome::GaveUp : Outcome::Closed;
        }
        Timer1->stop();
        QString i2t;
        SendReceive(DriveNumber, 975, false, true, i2t, LastCommError);
        if (LastCommError != kNoError)
            continue;
        if (WordValue(i2t) != 0) {
            // The I2T protection is on: the notch filter stays off.
            notch->setCheckState(Qt::Unchecked);
            Timer1->start();
            return Outcome::Refused;
        }
        QString one = QStringLiteral("1");
        SendReceive(DriveNumber, 981, true, true, one, LastCommError);
        if (LastCommError == kNoError) {
            Timer1->start();
            setUnconfirmed(notch, false);
            return Outcome::Written;
        }
    }
}

// The IGBT I2T protection first switches the notch filter off when it is on;
// one request per word, and 975 is never written after a failed 981.
EditorWindow::Outcome EditorWindow::i2tClicked()
{
    HandlerGuard guard(this);
    QCheckBox* i2t = check(QStringLiteral("i2tenable"));
    QCheckBox* notch = check(QStringLiteral("notchenable"));
    Timer1->stop();
    auto giveUp = [&] {
        setUnconfirmed(i2t, true);
        boxed(ShowLinkErrorBox);
        return guard.alive() ? Outcome::GaveUp : Outcome::Closed;
    };
    if (notch->checkState() == Qt::Checked) {
        QString zero = QStringLiteral("0");
        SendReceive(DriveNumber, 981, true, true, zero, LastCommError);
        if (LastCommError != kNoError)
            return giveUp(); // the notch filter stays on, as on the drive
        notch->setCheckState(Qt::Unchecked);
        setUnconfirmed(notch, false);
    }
    QString own = i2t->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    SendReceive(DriveNumber, 975, true, true, own, LastCommError);
    if (LastCommError != kNoError)
        return giveUp();
    Timer1->start();
    setUnconfirmed(i2t, false);
    return Outcome::Written;
}

EditorWindow::Outcome EditorWindow::OptionClicked(const QString& field)
{
    const OptionWrite* entry = OptionWriteOf(field);
    if (!entry)
        return Outcome::Refused;
    const QString value = QLatin1String(entry->value);
    QLineEdit* carrier = entry->carrier ? box(QLatin1String(entry->carrier)) : nullptr;
    return writeRule(
        field, AddressOf(entry->word, DriveRelease), [value] { return value; },
        [carrier, value] {
            if (carrier)
                carrier->setText(value);
        },
        {}, true);
}

void EditorWindow::CarrierChanged(const QString& carrier)
{
    bool ok = false;
    const int k = box(carrier)->text().trimmed().toInt(&ok);
    const QList<const OptionWrite*> group = OptionsOfCarrier(carrier);
    if (!ok || k < 0 || k >= group.size())
        return; // not an index of the group: the selection stays
    for (int i = 0; i < group.size(); ++i)
        option(QLatin1String(group[i]->field))->setChecked(i == k);
}

EditorWindow::Outcome EditorWindow::VarCommitted(const QString& field)
{
    const VarWrite* entry = nullptr;
    for (const VarWrite& v : kVarWrites)
        if (field == QLatin1String(v.field))
            entry = &v;
    if (!entry || !Is5200(DriveRelease))
        return Outcome::Refused;
    QLineEdit* b = box(field);
    const QString text = b->text().trimmed();
    static const QRegularExpression kWhole(QStringLiteral("^[+-]?\\d{1,6}$"));
    bool ok = kWhole.match(text).hasMatch();
    const int value = ok ? text.toInt(&ok) : 0;
    if (!ok || value < -32768 || value > 32767) {
        HandlerGuard guard(this);
        const QString message = (LanguageIndex == 0
                                     ? QString::fromUtf8("\"%1\" non è un numero intero da -32768 a 32767.")
                                     : QStringLiteral("\"%1\" is not a whole number from -32768 to 32767."))
                                    .arg(b->text());
        b->setText(varTexts_.value(field));
        showBox(message, MsgIcon::Exclamation);
        return guard.alive() ? Outcome::Refused : Outcome::Closed;
    }
    varTexts_.insert(field, text);
    return writeRule(field, entry->word, [text] { return text; }, {}, {}, false);
}

// ---- The motor table ----

namespace {

// The motor table's messages: %1 the file, %2 what the database said or
// what is missing; for a motor without a value %1 the series, %2 the code,
// %3 the column.
struct ProblemMessage {
    MotorProblem::Kind kind;
    const char* italian;
    const char* english;
};
const ProblemMessage kProblemMessages[] = {
    {MotorProblem::MissingFile, "Il database dei motori %1 non esiste.", "The motor database %1 is missing."},
    {MotorProblem::CannotOpen, "Impossibile aprire il database dei motori %1:\r%2",
     "The motor database %1 cannot be opened:\r%2"},
    {MotorProblem::MissingTable, "Nel database dei motori %1 manca la tabella Motor.",
     "The motor database %1 has no table Motor."},
    {MotorProblem::MissingColumns, "Nella tabella Motor del database %1 mancano le colonne: %2.",
     "The table Motor of the motor database %1 lacks the columns: %2."},
    {MotorProblem::QueryFailed, "Lettura della tabella Motor del database %1 non riuscita:\r%2",
     "The table Motor of the motor database %1 cannot be read:\r%2"},
    {MotorProblem::BadValue, "Motore %2 della serie %1: la colonna %3 non contiene un numero. Nessun dato copiato.",
     "Motor %2 of series %1: column %3 holds no number. Nothing was copied."},
};

// The give-up box of a motor copy that stopped part-way: the drive holds
// some of the motor's words and the previous values in the others. The
// drive confirmed `confirmed` words; the writes of the word that gave up
// (`word`, from 1) may have reached it all the same, with only their echo
// lost. Shown as the communication-error box is, in Italian or English only.
void ShowMotorCutBox(const QString& series, const QString& code, int confirmed, int word)
{
    static const char* const kItalian[] = {"prima", "seconda", "terza", "quarta", "quinta",
                                           "sesta", "settima", "ottava", "nona",   "decima"};
    static const char* const kEnglish[] = {"first", "second",  "third",  "fourth", "fifth",
                                           "sixth", "seventh", "eighth", "ninth",  "tenth"};
    const int words = int(std::size(kMotorColumns));
    const int at = qBound(1, word, words) - 1;
    const QString italianWord =
        word >= words ? QStringLiteral("l'ultima") : QStringLiteral("la ") + QLatin1String(kItalian[at]);
    const QString englishWord =
        word >= words ? QStringLiteral("the last") : QStringLiteral("the ") + QLatin1String(kEnglish[at]);
    // The motor's names go in on their own, so that no text of theirs is
    // taken for a place of the counts.
    const QString italian =
        QString::fromUtf8("Il motore %2 della serie %1 non è stato copiato per intero: ").arg(series, code) +
        (confirmed == 0
             ? QString::fromUtf8("il drive non ha confermato nessuna delle %1 parole; %2 potrebbe essere arrivata.")
                   .arg(words)
                   .arg(italianWord)
             : QString::fromUtf8("il drive ha confermato %1 delle %2 parole; anche %3 potrebbe essere arrivata.")
                   .arg(confirmed)
                   .arg(words)
                   .arg(italianWord));
    const QString english =
        QStringLiteral("Motor %2 of series %1 was not copied whole: ").arg(series, code) +
        (confirmed == 0 ? QStringLiteral("the drive confirmed none of its %1 words; %2 may have reached it.")
                              .arg(words)
                              .arg(englishWord)
                        : QStringLiteral("the drive confirmed %1 of its %2 words; %3 may have reached it too.")
                              .arg(confirmed)
                              .arg(words)
                              .arg(englishWord));
    ShowLinkErrorBoxWith(italian, english);
}

QString ProblemText(const MotorProblem& p, const QString& path, const QString& series, const QString& code)
{
    for (const ProblemMessage& m : kProblemMessages) {
        if (m.kind != p.kind)
            continue;
        const QString text = Localised(m.italian, m.english);
        if (p.kind == MotorProblem::BadValue)
            return text.arg(series, code, p.detail);
        return text.contains(QLatin1String("%2")) ? text.arg(path, p.detail) : text.arg(path);
    }
    return QString();
}

} // namespace

void EditorWindow::type_motor_Click()
{
    Command4_Click();
}

void EditorWindow::Command4_Click()
{
    HandlerGuard guard(this);
    changemotor->clear();
    MotorProblem problem;
    const MotorTable table(DatabasePath);
    const QStringList codes = table.codesOf(type_motor->currentText(), &problem);
    if (problem.kind != MotorProblem::None) {
        changemotor->setEnabled(false);
        showBox(ProblemText(problem, table.path(), QString(), QString()), MsgIcon::Critical);
        return;
    }
    changemotor->addItems(codes);
    changemotor->setCurrentIndex(-1);
    changemotor->setEnabled(true);
}

void EditorWindow::changemotor_Click()
{
    HandlerGuard guard(this);
    const QString series = type_motor->currentText();
    const QString code = changemotor->currentText();
    MotorProblem problem;
    const MotorTable table(DatabasePath);
    const MotorTable::Motor motor = table.motor(series, code, &problem);
    if (problem.kind != MotorProblem::None) {
        showBox(ProblemText(problem, table.path(), series, code), MsgIcon::Critical);
        return;
    }
    if (!motor.found)
        return;
    // Each value as a user's entry, written by its field's handler in table
    // order, a value equal to the shown one included. A give-up ends the
    // copy: the drive then holds a mix of two motors, so the code list shows
    // none and the box says how much of this one the drive confirmed.
    int confirmed = 0;
    size_t i = 0;
    const auto cut = [this, &series, &code, &confirmed, &i] {
        changemotor->setCurrentIndex(-1);
        ShowMotorCutBox(series, code, confirmed, int(i) + 1);
    };
    for (; i < std::size(kMotorColumns); ++i) {
        const QString field = QLatin1String(kMotorColumns[i].field);
        NumEdit* f = num(field);
        const double previous = f->value();
        f->setValue(f->userValue(motor.values[i]));
        const Outcome outcome = writeNumeric(*NumericWriteOf(field), previous, cut);
        if (!guard.alive() || outcome == Outcome::GaveUp || outcome == Outcome::Closed)
            return;
        if (outcome == Outcome::Written)
            ++confirmed;
    }
    num(QStringLiteral("res_mot"))->setValue(num(QStringLiteral("rwmot"))->value());
    num(QStringLiteral("ind_mot"))->setValue(num(QStringLiteral("lwmot"))->value());
}

} // namespace hx
