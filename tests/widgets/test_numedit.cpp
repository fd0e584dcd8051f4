// The numeric entry field: values set by code, the user's entries, the arrows,
// Page Up/Down and the wheel.
#include "widgets/numedit.h"
#include "support/wheel.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace hx;

namespace {

// A field as a form lays it out: range, arrow step, further increment,
// decimals and, for the fields the drive keeps in tens, a resolution of 10.
struct Design {
    double min;
    double max;
    double step;
    double page;
    int decimals;
    double resolution; // 0: one unit of the last decimal
};

void apply(NumEdit& e, const Design& d)
{
    e.setRange(d.min, d.max);
    e.setSingleStep(d.step);
    e.setPageStep(d.page);
    e.setDecimals(d.decimals);
    if (d.resolution > 0)
        e.setResolution(d.resolution);
}

const Design kAcceleration{0, 99990, 10, 5, 0, 10};
const Design kIdRef{0, 900, 0.01, 1, 2, 0};
const Design kIrefmax{0, 900, 1, 5, 1, 0};
const Design kPolmot{2, 24, 2, 5, 0, 0};
const Design kTensmot{220, 400, 180, 5, 0, 0};
const Design kSofrel{0, 100, 1, 5, 3, 0};
const Design kMaxrefil{3.2, 10, 0.1, 5, 1, 0};

QLineEdit* editorOf(NumEdit* e) { return e->findChild<QLineEdit*>(); }

} // namespace

Q_DECLARE_METATYPE(Design)

class TestNumEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    NumEdit* field = nullptr;
    NumEdit* other = nullptr;
    std::unique_ptr<QSignalSpy> spy;

    // Types text into the field as the user would, replacing what it shows.
    void type(const QString& text)
    {
        field->setFocus();
        QLineEdit* le = editorOf(field);
        le->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        field = new NumEdit(window.get());
        field->setObjectName("field");
        other = new NumEdit(window.get());
        other->move(0, 60);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        spy = std::make_unique<QSignalSpy>(field, &NumEdit::valueChanged);
    }
    void cleanup()
    {
        spy.reset();
        window.reset();
    }

    void decimalsOfFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("decimals");
        QTest::newRow(".0") << ".0" << 1;
        QTest::newRow(".#") << ".#" << 1;
        QTest::newRow(".#0") << ".#0" << 2;
        QTest::newRow(".##0") << ".##0" << 3;
        QTest::newRow(".") << "." << 0;
        QTest::newRow("none") << "" << 0;
    }
    void decimalsOfFormat()
    {
        QFETCH(QString, format);
        QFETCH(int, decimals);
        QCOMPARE(NumEdit::DecimalsOfFormat(format), decimals);
    }

    // Values the drive hands over: shown as they are, never clamped, never
    // notified, marked when outside the range.
    void codeSetsAreSilent_data()
    {
        QTest::addColumn<Design>("design");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("marked");
        QTest::newRow("acceleration 32770") << kAcceleration << 32770.0 << "32770" << false;
        QTest::newRow("acceleration at its maximum") << kAcceleration << 99990.0 << "99990" << false;
        QTest::newRow("acceleration -10") << kAcceleration << -10.0 << "-10" << true;
        QTest::newRow("acceleration 327670") << kAcceleration << 327670.0 << "327670" << true;
        QTest::newRow("irefmax -0.5") << kIrefmax << -0.5 << "-0.5" << true;
        QTest::newRow("maxrefil 3.2") << kMaxrefil << 3.2 << "3.2" << false;
        QTest::newRow("maxrefil 3.1") << kMaxrefil << 3.1 << "3.1" << true;
        QTest::newRow("id_ref 7.45") << kIdRef << 7.45 << "7.45" << false;
        QTest::newRow("sofrel 3.2") << kSofrel << 3.2 << "3.200" << false;
        QTest::newRow("polmot 3, off the steps") << kPolmot << 3.0 << "3" << false;
    }
    void codeSetsAreSilent()
    {
        QFETCH(Design, design);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(bool, marked);
        const QColor plain = field->palette().color(QPalette::Base);
        apply(*field, design);
        field->setValue(value);
        QCOMPARE(field->value(), value);
        QCOMPARE(editorOf(field)->text(), shown);
        QCOMPARE(field->isMarked(), marked);
        QCOMPARE(field->toolTip().isEmpty(), !marked);
        QCOMPARE(field->palette().color(QPalette::Base) != plain, marked);
        // Setting it again, or to the value it holds, raises nothing either.
        field->setValue(value);
        field->setValue(design.min);
        QCOMPARE(spy->count(), 0);
        QVERIFY(!field->isMarked());
        QCOMPARE(field->palette().color(QPalette::Base), plain);
    }

    // New limits change the mark, never the value.
    void limitsNeverMoveTheValue_data()
    {
        QTest::addColumn<double>("newMin");
        QTest::addColumn<double>("newMax");
        QTest::addColumn<bool>("minFirst");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("marked");
        // The field holds 50 in 0 to 900.
        QTest::newRow("maximum 12 below the value") << 0.0 << 12.0 << true << 0.0 << 12.0 << true;
        QTest::newRow("maximum 60 above it") << 0.0 << 60.0 << true << 0.0 << 60.0 << false;
        QTest::newRow("minimum 100 above it") << 100.0 << 900.0 << true << 100.0 << 900.0 << true;
        QTest::newRow("maximum below the minimum takes it along") << 20.0 << 10.0 << true << 10.0 << 10.0 << true;
        QTest::newRow("minimum above the maximum takes it along") << 3000.0 << 1500.0 << false << 3000.0 << 3000.0 << true;
    }
    void limitsNeverMoveTheValue()
    {
        QFETCH(double, newMin);
        QFETCH(double, newMax);
        QFETCH(bool, minFirst);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, marked);
        apply(*field, kIrefmax);
        field->setValue(50);
        if (minFirst) {
            field->setMinimum(newMin);
            field->setMaximum(newMax);
        } else {
            field->setMaximum(newMax);
            field->setMinimum(newMin);
        }
        QCOMPARE(field->minimum(), min);
        QCOMPARE(field->maximum(), max);
        QCOMPARE(field->value(), 50.0);
        QCOMPARE(editorOf(field)->text(), QString("50.0"));
        QCOMPARE(field->isMarked(), marked);
        QCOMPARE(spy->count(), 0);
    }

    // A typed entry, committed with Enter: to the nearer limit, to the
    // resolution (a half to even), one notification, only on a change.
    void typedEntries_data()
    {
        QTest::addColumn<Design>("design");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("notified");
        QTest::newRow("in range") << kIdRef << 0.0 << "12.5" << 12.5 << "12.50" << true;
        QTest::newRow("above the maximum") << kIdRef << 0.0 << "950" << 900.0 << "900.00" << true;
        QTest::newRow("below the minimum") << kMaxrefil << 5.0 << "1" << 3.2 << "3.2" << true;
        QTest::newRow("a half goes down to even") << kIdRef << 0.0 << "0.125" << 0.12 << "0.12" << true;
        QTest::newRow("a half goes up to even") << kIdRef << 0.0 << "0.135" << 0.14 << "0.14" << true;
        QTest::newRow("0.295 is a half too") << kIdRef << 0.0 << "0.295" << 0.3 << "0.30" << true;
        QTest::newRow("acceleration in tens, 1505") << kAcceleration << 0.0 << "1505" << 1500.0 << "1500" << true;
        QTest::newRow("acceleration in tens, 1515") << kAcceleration << 0.0 << "1515" << 1520.0 << "1520" << true;
        QTest::newRow("acceleration 1504") << kAcceleration << 0.0 << "1504" << 1500.0 << "1500" << true;
        QTest::newRow("the same value") << kIdRef << 12.5 << "12.5" << 12.5 << "12.50" << false;
        QTest::newRow("rounds to the value it had") << kAcceleration << 1500.0 << "1503" << 1500.0 << "1500" << false;
        QTest::newRow("empty: the value comes back") << kIdRef << 7.0 << "" << 7.0 << "7.00" << false;
        QTest::newRow("a sign alone") << kIdRef << 7.0 << "-" << 7.0 << "7.00" << false;
        QTest::newRow("out of range value, entry in range") << kAcceleration << -10.0 << "20" << 20.0 << "20" << true;
    }
    void typedEntries()
    {
        QFETCH(Design, design);
        QFETCH(double, start);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(bool, notified);
        apply(*field, design);
        field->setValue(start);
        type(typed);
        QCOMPARE(field->value(), start); // nothing before the commit
        QCOMPARE(spy->count(), 0);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->value(), value);
        QCOMPARE(editorOf(field)->text(), shown);
        QCOMPARE(spy->count(), notified ? 1 : 0);
        if (notified) {
            QCOMPARE(spy->at(0).at(0).toDouble(), value);
            QCOMPARE(field->previousValue(), start);
        }
        QVERIFY(!field->isMarked());
        QVERIFY(!field->hasPendingEntry());
    }

    // Letters, exponents and a second point never get into the field.
    void typingTakesNumbersOnly_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("abc") << "abc" << "";
        QTest::newRow("1e9") << "1e9" << "19";
        QTest::newRow("1.2.3") << "1.2.3" << "1.23";
        QTest::newRow("-4") << "-4" << "-4";
    }
    void typingTakesNumbersOnly()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        apply(*field, kIdRef);
        type(keys);
        QCOMPARE(editorOf(field)->text(), shown);
    }

    // Focus moving to another control of the window commits; the focus
    // going to another window leaves the entry pending.
    void focusCommitsWithinTheWindow()
    {
        apply(*field, kIrefmax);
        type("12.5");
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(field->value(), 12.5);
        QCOMPARE(spy->count(), 1);

        type("13");
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QCOMPARE(field->value(), 12.5);
        QVERIFY(field->hasPendingEntry());
        QCOMPARE(spy->count(), 1);
    }

    // A value set by code while the user types stays under the entry, and
    // the commit compares with it.
    void codeLeavesAnEntryAlone()
    {
        apply(*field, kIrefmax);
        field->setValue(10);
        type("20");
        field->setValue(20);
        QCOMPARE(editorOf(field)->text(), QString("20"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(spy->count(), 0); // 20 is what it holds
        QCOMPARE(editorOf(field)->text(), QString("20.0"));

        type("30");
        field->discardEntry();
        QCOMPARE(editorOf(field)->text(), QString("20.0"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->value(), 20.0);
        QCOMPARE(spy->count(), 0);
    }

    // Arrows move by the step, Page Up/Down by the further increment rounded
    // to whole steps (at least one); each press notifies once.
    void arrowsAndPages_data()
    {
        QTest::addColumn<Design>("design");
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("value");
        QTest::newRow("tensmot up: 220 to 400") << kTensmot << 220.0 << int(Qt::Key_Up) << 400.0;
        QTest::newRow("tensmot down: 400 to 220") << kTensmot << 400.0 << int(Qt::Key_Down) << 220.0;
        QTest::newRow("tensmot page up") << kTensmot << 220.0 << int(Qt::Key_PageUp) << 400.0;
        QTest::newRow("tensmot page down") << kTensmot << 400.0 << int(Qt::Key_PageDown) << 220.0;
        QTest::newRow("polmot page up stays even") << kPolmot << 2.0 << int(Qt::Key_PageUp) << 6.0;
        QTest::newRow("polmot page down to its minimum") << kPolmot << 4.0 << int(Qt::Key_PageDown) << 2.0;
        QTest::newRow("acceleration page up by ten") << kAcceleration << 1500.0 << int(Qt::Key_PageUp) << 1510.0;
        QTest::newRow("acceleration up") << kAcceleration << 1500.0 << int(Qt::Key_Up) << 1510.0;
        QTest::newRow("id_ref page up by 1") << kIdRef << 2.5 << int(Qt::Key_PageUp) << 3.5;
        QTest::newRow("id_ref down by 0.01") << kIdRef << 2.5 << int(Qt::Key_Down) << 2.49;
        QTest::newRow("above the maximum, down to it") << kPolmot << 30.0 << int(Qt::Key_Down) << 24.0;
    }
    void arrowsAndPages()
    {
        QFETCH(Design, design);
        QFETCH(double, start);
        QFETCH(int, key);
        QFETCH(double, value);
        apply(*field, design);
        field->setValue(start);
        field->setFocus();
        QTest::keyClick(field, Qt::Key(key));
        QCOMPARE(field->value(), value);
        QCOMPARE(spy->count(), 1);
        // At the limit it goes no further and notifies nothing.
        const bool up = key == Qt::Key_Up || key == Qt::Key_PageUp;
        if (value == (up ? design.max : design.min)) {
            QTest::keyClick(field, Qt::Key(key));
            QCOMPARE(field->value(), value);
            QCOMPARE(spy->count(), 1);
        }
    }

    // The wheel turns only the field that has the keyboard focus (the wheel
    // as the desktop sends it: one that moves the focus to a control that
    // takes it by the wheel).
    void wheelNeedsTheFocus()
    {
        apply(*field, kPolmot);
        field->setValue(4);
        other->setFocus();
        QVERIFY(other->hasFocus());
        auto wheel = [this] { QVERIFY(hxtest::TurnWheel(field, 1)); };
        wheel();
        QCOMPARE(field->value(), 4.0);
        QVERIFY(!field->hasFocus()); // the wheel does not take the focus
        QVERIFY(other->hasFocus());
        QCOMPARE(spy->count(), 0);
        field->setFocus();
        wheel();
        QCOMPARE(field->value(), 6.0);
        QCOMPARE(spy->count(), 1);
    }

    // A value typed into one field and not entered: the wheel turned over
    // another field leaves it typed, not entered (the focus stays); turned
    // over the field itself, it steps from the typed value and enters that.
    void wheelAndATypedEntry_data()
    {
        QTest::addColumn<bool>("overItself");
        QTest::addColumn<double>("value"); // of the typed field afterwards
        QTest::newRow("over another field") << false << 4.0;
        QTest::newRow("over the field itself") << true << 10.0;
    }
    void wheelAndATypedEntry()
    {
        QFETCH(bool, overItself);
        QFETCH(double, value);
        apply(*field, kPolmot);
        apply(*other, kPolmot);
        field->setValue(4);
        other->setValue(12);
        QSignalSpy otherSpy(other, &NumEdit::valueChanged);
        type("8");
        QVERIFY(field->hasPendingEntry());
        QVERIFY(hxtest::TurnWheel(overItself ? field : other, 1));
        QVERIFY(field->hasFocus());
        QCOMPARE(field->value(), value);
        QCOMPARE(other->value(), 12.0);
        QCOMPARE(otherSpy.count(), 0);
        QCOMPARE(field->hasPendingEntry(), !overItself);
        QCOMPARE(spy->count(), overItself ? 1 : 0);
        QCOMPARE(editorOf(field)->text(), overItself ? QString("10") : QString("8"));
    }

    // A read-only or disabled field takes no input at all.
    void displayOnlyTakesNoInput_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only") << true;
        QTest::newRow("disabled") << false;
    }
    void displayOnlyTakesNoInput()
    {
        QFETCH(bool, readOnly);
        apply(*field, kIrefmax);
        field->setValue(15);
        if (readOnly)
            field->setReadOnly(true);
        else
            field->setEnabled(false);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Up);
        QTest::keyClick(field, Qt::Key_PageUp);
        QTest::keyClicks(field, "7");
        QTest::keyClick(field, Qt::Key_Return);
        field->stepBy(3);
        QCOMPARE(field->value(), 15.0);
        QCOMPARE(editorOf(field)->text(), QString("15.0"));
        QCOMPARE(spy->count(), 0);
        field->setValue(16); // code still sets it
        QCOMPARE(editorOf(field)->text(), QString("16.0"));
    }

    // The owner's warning marks the field beside the range mark.
    void warningMarks()
    {
        apply(*field, kIrefmax);
        field->setValue(5);
        field->setWarning("not confirmed");
        QVERIFY(field->isMarked());
        QCOMPARE(field->toolTip(), QString("not confirmed"));
        QCOMPARE(field->accessibleDescription(), QString("not confirmed"));
        field->setValue(1000);
        QCOMPARE(field->toolTip(), QString("Outside 0.0 to 900.0\nnot confirmed"));
        field->setOutOfRangeText("Fuori dai limiti %1 - %2");
        QCOMPARE(field->toolTip(), QString("Fuori dai limiti 0.0 - 900.0\nnot confirmed"));
        field->setWarning(QString());
        field->setValue(5);
        QVERIFY(!field->isMarked());
        QVERIFY(field->toolTip().isEmpty());
    }
};

QTEST_MAIN(TestNumEdit)
#include "test_numedit.moc"
