// Start-up: the language window, its two choices, the main window's menu tree
// and the menu state that the choices leave.
#include "link/captions.h"
#include "link/commstate.h"
#include "link/state.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/languagewindow.h"
#include "shell/mainwindow.h"
#include "shell/programicon.h"
#include "shell/shellfixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QtTest>

using namespace hx;
using namespace shelltest;

namespace {

// The folder name has a space in it, so the help and database paths that choice() expects are
// compared with a space inside them.
const QString kFolder = QStringLiteral("/opt/hx4400 loader");

// A label's look as "<frame> <background> <text colour>".
QString look(const QLabel* l)
{
    // Shape and shadow must both match: a raised Panel is "raised", a plain Box is "flat". A mix
    // such as a plain Panel gives "other", which equals neither constant below, so the comparison
    // fails and prints the look it found.
    const QString frame = l->frameShadow() == QFrame::Raised && l->frameShape() == QFrame::Panel ? "raised"
        : l->frameShadow() == QFrame::Plain && l->frameShape() == QFrame::Box                  ? "flat"
                                                                                                 : "other";
    // QColor::name() gives lower-case "#rrggbb", so the two constants below must keep their hex
    // digits in lower case to match.
    return frame + ' ' + l->palette().color(QPalette::Window).name() + ' '
        + l->palette().color(QPalette::WindowText).name();
}
// The resting background is the same grey as the window's own, which
// languageWindowOpensAloneAndCentred() checks as 0xE0 three times. The highlight changes the frame
// and the background and leaves the text colour alone.
const QString kResting = QStringLiteral("flat #e0e0e0 #800000");
const QString kHighlighted = QStringLiteral("raised #c0c0c0 #800000");

// Hands the widget a mouse move without moving the real pointer. sendEvent() returns after the
// move is handled, so the caller can read the labels' look at once. No enter or leave events come
// with it.
void moveOver(QWidget* w, QPoint local)
{
    // No button is held, and Qt does not pass such a move to a widget without mouse tracking, so a
    // control that loses its tracking fails the tests that use this. The global point is worked
    // out from the local one to keep both in agreement for a handler that reads either.
    QMouseEvent ev(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

// The fifteen analog-output items: name, Index, design (Italian) caption and
// the caption the English choice gives them.
struct AnalogCaption {
    // Name and index together pick the menu item. The index alone is not enough: 42 is RifVel here
    // and NTC_Sensor in the R101 menu, and 43 is shared in the same way.
    const char* name;
    int index;
    // Both captions are UTF-8 and must be read with QString::fromUtf8(), or the accent in
    // "Velocità" is lost.
    const char* italian;
    const char* english;
};
// The indexes run from 41 to 55 without a gap. choice() reads both captions, menuDesign_data()
// takes the Italian one as the design caption, and submenuOrder() looks the items up by name and
// index but keeps its own list for their order.
const AnalogCaption kAnalogCaptions[] = {
    {"AzzAnalogOut", 41, "Azzeramento Analog out", "Zero Setting Analog Out"},
    {"RifVel", 42, "Rif. Velocità [10 V/Velmax]", "Speed Reference [10V/Velmax]"},
    {"ErrVelocity", 43, "Err. velocità [100V/VelMax]", "Speed Error [100V/Velmax]"},
    {"RifCorr", 44, "Rif. Corrente [10V/Imax]", "Current Ref.[10V/IMax]"},
    {"ilimit", 45, "ILIMIT [10V/100%]", "Ilimit [10V/100%]"},
    {"PosElU", 46, "Pos. El. Fase U [20V p.p.]", "U Phase El. Pos.[20V p.p.]"},
    {"PosElV", 47, "Pos. El. Fase V [20V p.p.]", "V Phase El. Pos.[20V p.p.]"},
    {"CorrU", 48, "Corr. Mis. Fase U [10V/IMax]", "U Phase Det. Cur.[10V/IMax]"},
    {"CorrV", 49, "Corr. Mis. Fase V [10V/IMax]", "V Phase Det. Cur.[10V/IMax]"},
    {"FemU", 50, "FEM Fase U [10/500 V]", "U Phase B.E.M.F.[10/500V]"},
    {"FemV", 51, "FEM Fase V [10/500 V]", "V Phase B.E.M.F.[10/500V]"},
    {"TensU", 52, "Tensione Fase U [10/500 V]", "U Phase Voltage [10/500V]"},
    {"FaseV", 53, "Tensione Fase V [10/500 V]", "V Phase Voltage [10/500V]"},
    {"vbus", 54, "Tensione Bus [10/1000 V]", "Bus Voltage [10/1000V]"},
    {"Tacho", 55, "Tachimetrica [VelMax/Scala]", "Tacho [MaxSpeed/Scale]"},
};

// Enabled flags of the menu bar's entries after a language is chosen.
const QList<QPair<QString, bool>> kStartBar{
    {"COM", true},      {"KeyBoard", false}, {"R101", false},      {"UpPar", false},
    {"Down", true},     {"StaFaul", false},  {"Scope", false},     {"Param", false},
    {"HX4400RT", false}, {"AnalogOut", false}, {"Utile", false},   {"ConvFile", true},
    {"EditPar", true},  {"Information", true}, {"Help", true},     {"Out", true},
};

// What a screen reader hears of a window: each control's accessible name,
// and the text it shows (a label's or a box's) in its name, value or
// description. Returns the controls that fall short, one line each.
QStringList accessibilityProblems(QWidget* window)
{
    QStringList problems;
    // findChildren() goes down the whole tree and does not look at visibility, so hidden controls
    // are checked too. It leaves out the window itself, which is why the window is put in front.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // Plain containers are passed over, since they have nothing of their own to tell. A new
        // kind of control has to be added here before it is checked at all.
        const bool control = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)
            || qobject_cast<QLineEdit*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<Picture*>(w)
            || qobject_cast<Form*>(w);
        if (!control || w->objectName().startsWith("qt_")) // the toolkit's own parts
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        // A control without an object name is reported by its class name, so that its line in the
        // failure message still points somewhere.
        const QString id = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (!iface) {
            problems << id + ": no accessible interface";
            continue;
        }
        const QString name = iface->text(QAccessible::Name);
        // The line breaks keep the three texts apart. With the name "Dr" and the value "ive", a
        // shown "Drive" is not taken as heard.
        const QString heard = name + '\n' + iface->text(QAccessible::Value) + '\n' + iface->text(QAccessible::Description);
        // A blank name does not end the checks on this control, so one control can give two lines:
        // one for the name and one for the text it shows.
        if (name.trimmed().isEmpty())
            problems << id + ": no accessible name";
        // Stays empty for a control that is none of the four kinds below, and for a line edit that
        // hides its input. Those need a name only, so a typed password is not required to be read
        // aloud.
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(w))
            shown = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            shown = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            shown = box->title();
        else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->echoMode() == QLineEdit::Normal)
            shown = edit->text();
        // The ampersand marks a shortcut letter and is not seen on the control: "&Open" is shown
        // as "Open", and that is what has to be heard.
        shown.remove('&');
        // The spoken text may say more than the control shows, but the shown text must be in it
        // whole and in the same case.
        if (!shown.isEmpty() && !heard.contains(shown))
            problems << id + ": shows \"" + shown + "\" but tells \"" + heard.simplified() + "\"";
    }
    return problems;
}

} // namespace

// QtTest runs the private slots as tests, once per row where a matching _data slot exists, with
// init() and cleanup() around each row. The helpers above the slots are ordinary methods and are
// not run as tests. A row therefore can't count on what an earlier one left behind.
class TestShellStart : public QObject {
    Q_OBJECT

    LanguageWindow* showLanguageWindow()
    {
        // Null when the registry gives no window or one of another class, so callers that check
        // the pointer check both at once.
        return qobject_cast<LanguageWindow*>(Registry::instance().show(win::LANGUAGE));
    }
    template <class T>
    T* child(QWidget* w, const char* name)
    {
        // The search covers all levels below the widget. The result is null when the name is
        // missing and also when the control has another type, so a null check tests the class as
        // well.
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // The main window as a user reaches it: a language chosen, and the main
    // window active. Null when it does not become active.
    MainWindow* activeMainWindowByLanguage()
    {
        // The choice closes and deletes the language window, so a guarded pointer is used: it
        // turns null instead of dangling.
        QPointer<LanguageWindow> lw = showLanguageWindow();
        // Label2 is the English choice, so the tests that start here run with English captions on
        // the analog-output items.
        QTest::mouseClick(child<QLabel>(lw, "Label2"), Qt::LeftButton);
        MainWindow* main = MainWindow::instance();
        if (!main)
            return nullptr;
        // The window system activates a window in its own time. Without the wait that follows, key
        // events could be sent before the main window can hold the focus.
        main->activateWindow();
        return QTest::qWaitForWindowActive(main) ? main : nullptr;
    }

private slots:
    // Runs before each data row as well as before each plain test. The program folder is set
    // before a language can be chosen, because choice() expects the help and database paths to
    // start with it.
    void init()
    {
        FreshStart();
        SetProgramFolder(kFolder);
        RegisterShellWindows();
    }
    // QtTest calls this after a failed test too, so a test may stop at its first failed check
    // without tidying up.
    void cleanup() { TearDown(); }

    void languageWindowOpensAloneAndCentred()
    {
        // The flag is raised and the caption emptied beforehand, so the checks further down show
        // that opening the window cleared the one and filled the other. With the values already
        // right, they would prove nothing.
        ReconnectPending = true;
        TxtOption = {};
        LanguageWindow* w = showLanguageWindow();
        QVERIFY(w);
        QVERIFY(!w->isChildWindow());
        QVERIFY(w->isWindow());
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QString());
        QCOMPARE(w->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
        QVERIFY(!ReconnectPending);
        // Caption() picks its text by the chosen language, so the index is set to 1 to read the
        // English word and then put back to 0.
        LanguageIndex = 1;
        QCOMPARE(Caption(TxtOption), QString("Option")); // the caption tables are filled
        LanguageIndex = 0;
        QVERIFY(!MainWindow::instance());

        // The available area leaves out task bars and docks, so centred means centred in what is
        // left of the screen.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The distance is the horizontal and vertical offsets added up. Two pixels off both ways
        // gives 4 and passes, while 3 and 2 gives 5 and fails; this leaves room for rounding of
        // odd sizes.
        QVERIFY2((w->geometry().center() - area.center()).manhattanLength() <= 4,
                 qPrintable(QString("window at %1,%2 size %3x%4 area %5,%6 %7x%8").arg(w->geometry().center().x()).arg(w->geometry().center().y()).arg(w->width()).arg(w->height()).arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));

        auto* l1 = child<ChoiceLabel>(w, "Label1");
        auto* l2 = child<ChoiceLabel>(w, "Label2");
        QVERIFY(l1 && l2);
        QCOMPARE(l1->text(), QString("Italian"));
        QCOMPARE(l2->text(), QString("English"));
        QCOMPARE(look(l1), kResting);
        QCOMPARE(look(l2), kResting);
        for (const char* name : {"Image1", "Image2", "Image3", "Image11"}) {
            auto* p = child<Picture>(w, name);
            QVERIFY2(p, name);
            QVERIFY(!p->accessibleName().isEmpty());
        }
        // The exit picture can be used and the Italian flag can't.
        // picturesInsideChoicesChooseNothing() checks the same for the flag with a real click.
        QVERIFY(child<Picture>(w, "Image1")->hasAction());
        QVERIFY(!child<Picture>(w, "Image2")->hasAction());
        // keyboard: both choices and the exit picture take the focus
        QCOMPARE(l1->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(child<Picture>(w, "Image1")->focusPolicy(), Qt::StrongFocus);
    }

    // Each picture paints an image of its own, not only the background.
    void picturesPaintSomething_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"Image1", "Image2", "Image3", "Image11"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void picturesPaintSomething()
    {
        QFETCH(QString, name);
        LanguageWindow* w = showLanguageWindow();
        auto* p = w->findChild<Picture*>(name);
        QVERIFY(p);
        // grab() draws the widget into an image with its background, so an empty picture still
        // gives an image, though one of a single colour.
        const QImage image = p->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        // A flat background and one flat shape on it make two colours, which is not enough. The
        // picture has to bring at least two colours besides the background.
        QVERIFY2(colours.size() >= 3, qPrintable(QString("%1 colours").arg(colours.size())));
    }

    // Each choice shows its own country's flag: the Italian one green, white
    // and red with no blue; the English one blue with its red cross and no
    // green. A colour is held where one channel clearly outweighs the others.
    void flagsShowTheirColours_data()
    {
        QTest::addColumn<QString>("name");
        // The number is also the place in the v array of flagsShowTheirColours(), so the order
        // red, green, blue must be the same in both.
        QTest::addColumn<int>("channel"); // 0 red, 1 green, 2 blue
        QTest::addColumn<bool>("held");
        QTest::newRow("Italian green") << "Image2" << 1 << true;
        QTest::newRow("Italian red") << "Image2" << 0 << true;
        QTest::newRow("Italian no blue") << "Image2" << 2 << false;
        QTest::newRow("English blue") << "Image3" << 2 << true;
        QTest::newRow("English red") << "Image3" << 0 << true;
        QTest::newRow("English no green") << "Image3" << 1 << false;
    }
    void flagsShowTheirColours()
    {
        QFETCH(QString, name);
        QFETCH(int, channel);
        QFETCH(bool, held);
        LanguageWindow* w = showLanguageWindow();
        auto* p = w->findChild<Picture*>(name);
        QVERIFY(p);
        const QImage image = p->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int v[3] = {c.red(), c.green(), c.blue()};
                // The remainder picks the two other channels: for blue, 2, they are 0 and 1. The
                // stronger of them is the one that has to be outweighed.
                const int others = qMax(v[(channel + 1) % 3], v[(channel + 2) % 3]);
                // A pixel counts when its channel is at least 80 and leads the stronger other one
                // by at least 48. Red 200, green 30, blue 40 counts as red with a lead of 160;
                // white and grey have no lead and count for no channel.
                if (v[channel] >= 0x50 && v[channel] - others >= 0x30)
                    ++count;
            }
        }
        // fields of the flag, not a few blended edge pixels (the English
        // flag's blue is four pairs of small triangles)
        const int area = image.width() * image.height();
        const QString seen = QString("%1 of %2 pixels").arg(count).arg(area);
        // A held colour must cover at least a fortieth of the picture: 24 pixels of a 40 by 24
        // image. A colour that must be absent fails on a single pixel.
        if (held)
            QVERIFY2(count >= area / 40, qPrintable(seen));
        else
            QCOMPARE(count, 0);
    }

    // The two choices never share one picture.
    void flagsDiffer()
    {
        LanguageWindow* w = showLanguageWindow();
        auto* italian = w->findChild<Picture*>("Image2");
        auto* english = w->findChild<Picture*>("Image3");
        QVERIFY(italian && english);
        // Both images are brought to one pixel format, so equal colours have equal pixel values
        // and the comparison below sees just what is drawn.
        const QImage a = italian->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage b = english->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The loop runs over the first image's size and reads both, so the sizes have to be equal
        // before it starts.
        QCOMPARE(a.size(), b.size());
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        // A quarter of the pixels must differ, 150 of a 30 by 20 picture, so the same flag with a
        // small mark added does not pass as another one.
        QVERIFY2(differing >= a.width() * a.height() / 4, qPrintable(QString("%1 pixels differ").arg(differing)));
    }

    // The control that has the keyboard focus shows it, so that Tab and
    // Return never pick a language unseen.
    void keyboardFocusIsVisible_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("other"); // where the focus goes next
        QTest::newRow("Italian") << "Label1" << "Label2";
        QTest::newRow("English") << "Label2" << "Label1";
        QTest::newRow("exit picture") << "Image1" << "Label1";
    }
    void keyboardFocusIsVisible()
    {
        QFETCH(QString, name);
        QFETCH(QString, other);
        LanguageWindow* w = showLanguageWindow();
        // A widget in an inactive window does not report the focus, so the window must be active
        // before the focus checks can succeed.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWidget* target = w->findChild<QWidget*>(name);
        QWidget* next = w->findChild<QWidget*>(other);
        QVERIFY(target && next);
        // The reason is the one a Tab press gives, since a control may draw its focus mark for
        // keyboard focus alone.
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        // The picture must be taken while the control still has the focus. The same control is
        // drawn again after the focus has moved to the other one, so the focus is what differs
        // between the two images.
        const QImage focused = target->grab().toImage();
        next->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!target->hasFocus());
        const QImage unfocused = target->grab().toImage();
        // Images of unequal size would also count as different. This check makes sure that the
        // difference is in the drawing.
        QCOMPARE(focused.size(), unfocused.size());
        QVERIFY(focused != unfocused);
    }

    void mouseMoves_data()
    {
        // The two lists run side by side: looks[i] is what the labels must show after the move to
        // path[i], so they need the same length.
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("looks"); // "HR": Label1 highlighted, Label2 resting
        QTest::newRow("onto Italian") << QStringList{"Label1"} << QStringList{"HR"};
        QTest::newRow("Italian to English") << QStringList{"Label1", "Label2"} << QStringList{"HR", "RH"};
        QTest::newRow("English to Italian") << QStringList{"Label2", "Label1"} << QStringList{"RH", "HR"};
        // After Label1 is lit, six more moves must leave it lit. Even Image3, the English flag,
        // does not pass the highlight to the English label.
        QTest::newRow("pictures and frame lines keep the highlight")
            << QStringList{"Label1", "Image2", "Image3", "Image11", "Image1", "Shape2 line", "Shape1 line"}
            << QStringList{"HR", "HR", "HR", "HR", "HR", "HR", "HR"};
        QTest::newRow("background rests both")
            << QStringList{"Label2", "background"} << QStringList{"RH", "RR"};
        // Together with the row above it, this separates a frame's line, which keeps the
        // highlight, from the space inside it, which clears it.
        QTest::newRow("inside a frame is background")
            << QStringList{"Label1", "Shape2 inside"} << QStringList{"HR", "RR"};
        QTest::newRow("window edge is background")
            << QStringList{"Label2", "window"} << QStringList{"RH", "RR"};
    }
    void mouseMoves()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, looks);
        // One window serves the whole path, so the highlight left by one step is the starting
        // point of the next.
        LanguageWindow* w = showLanguageWindow();
        auto* l1 = child<ChoiceLabel>(w, "Label1");
        auto* l2 = child<ChoiceLabel>(w, "Label2");
        auto* shape1 = child<ShapeFrame>(w, "Shape1");
        auto* shape2 = child<ShapeFrame>(w, "Shape2");
        for (int i = 0; i < path.size(); ++i) {
            const QString& step = path[i];
            // The fixed words name places, and other steps are object names. This point is six
            // pixels in from the left and bottom edges of Shape1, clear of its line. The two
            // Shape2 steps differ in x alone: 0 is on the left line, 4 is past it.
            if (step == "background")
                moveOver(shape1, QPoint(6, shape1->height() - 6));
            else if (step == "window")
                moveOver(w, QPoint(0, 0));
            else if (step == "Shape2 line")
                moveOver(shape2, QPoint(0, shape2->height() / 2));
            else if (step == "Shape1 line")
                moveOver(shape1, QPoint(shape1->width() / 2, 0));
            else if (step == "Shape2 inside")
                moveOver(shape2, QPoint(4, shape2->height() / 2));
            else {
                QWidget* target = w->findChild<QWidget*>(step);
                QVERIFY2(target, qPrintable(step));
                moveOver(target, target->rect().center());
            }
            // The first letter is for Label1 and the second for Label2. Both labels are compared
            // at each step, so a highlight left behind on the other label is caught.
            const QString expected = looks[i];
            QCOMPARE(look(l1), expected[0] == 'H' ? kHighlighted : kResting);
            QCOMPARE(look(l2), expected[1] == 'H' ? kHighlighted : kResting);
        }
    }

    void choice_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("help");
        // The help file follows the language: the Italian one has the plain name, the English one
        // ends in ENG. The database path checked in choice() is the same for both.
        QTest::newRow("Italian, click") << "Label1" << false << 0 << kFolder + "/HX4400.chm";
        QTest::newRow("English, click") << "Label2" << false << 1 << kFolder + "/HX4400ENG.chm";
        QTest::newRow("English, space key") << "Label2" << true << 1 << kFolder + "/HX4400ENG.chm";
    }
    void choice()
    {
        QFETCH(QString, label);
        QFETCH(bool, byKey);
        QFETCH(int, language);
        QFETCH(QString, help);
        MsgSeam seam;
        // Starts from the other language, 1 for Italian and 0 for English, so a choice that fails
        // to set the index is noticed. The two flags below start as true for the same reason: the
        // main window's load has to clear them.
        LanguageIndex = 1 - language;
        KeypadUnlocked = true;
        PasswordOk = true;
        // Guarded, because the test goes on after the window has deleted itself and checks that
        // this really happened.
        QPointer<LanguageWindow> w = showLanguageWindow();
        auto* l = w->findChild<ChoiceLabel*>(label);
        if (byKey) {
            l->setFocus();
            QTest::keyClick(l, Qt::Key_Space);
        } else {
            QTest::mouseClick(l, Qt::LeftButton);
        }

        QCOMPARE(LanguageIndex, language);
        QCOMPARE(HelpFilePath, help);
        QCOMPARE(DatabasePath, kFolder + "/hx4400Rel2000.sqlite");

        MainWindow* main = MainWindow::instance();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        // The blank at the end belongs to the expected title; a trimmed title fails here.
        QCOMPARE(main->windowTitle(), QString("HX4400 Loader "));
        QVERIFY(!KeypadUnlocked); // the main window's load
        QVERIFY(!PasswordOk);

        QVERIFY(!Registry::instance().isOpen(win::LANGUAGE));
        // The registry lets go of the window at once, but an object given to deleteLater() waits
        // for the event loop. Sending the delete events here frees it now, so the guarded pointer
        // can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        // Closing the language window through a choice must not end the program, unlike closing it
        // without one, which closingBeforeAChoiceEndsTheProgram() checks.
        QCOMPARE(g_endProgramCalls, 0);
        QVERIFY(seam.boxes.isEmpty());

        // Only COM Setting, Download, Conversion File, Editor, Info, Help and
        // Exit can be used.
        QStringList bar;
        for (QAction* a : main->menuBar()->actions())
            bar << a->objectName();
        // The sizes are compared first so that the loop below can index both lists. A missing or
        // an additional menu fails here.
        QCOMPARE(bar.size(), kStartBar.size());
        for (int i = 0; i < kStartBar.size(); ++i) {
            QCOMPARE(bar[i], kStartBar[i].first);
            QVERIFY2(main->menuBar()->actions()[i]->isEnabled() == kStartBar[i].second, qPrintable(bar[i]));
        }
        // The items inside the submenus keep their design state.
        QVERIFY(MenuEnabled("Keylock", 13));
        QVERIFY(MenuEnabled("Par40d", 35));
        QVERIFY(MenuChecked("Par40d", 35));

        for (const AnalogCaption& a : kAnalogCaptions) {
            // Chosen by the row's language and not by LanguageIndex, so the expected caption does
            // not depend on the program's own variable.
            const QString expected = QString::fromUtf8(language == 1 ? a.english : a.italian);
            QCOMPARE(MenuCaption(a.name, a.index), expected);
            QVERIFY(!MenuChecked(a.name, a.index));
        }
        // The heading of the analog-output menu keeps this caption in both languages; its items
        // are what the choice renames.
        QCOMPARE(MenuCaption("AnalogOut", 22), QString("Conf. Analog Out"));
        // Index 42 is both a sensor item and an analog-output item.
        QCOMPARE(MenuCaption("NTC_Sensor", 42), QString("47K - PTC or NTC Sensor"));
    }

    void exitPictureEndsTheProgram_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("enter key") << true;
    }
    void exitPictureEndsTheProgram()
    {
        QFETCH(bool, byKey);
        LanguageWindow* w = showLanguageWindow();
        auto* exit = w->findChild<Picture*>("Image1");
        if (byKey) {
            exit->setFocus();
            // The picture is tried with Return here, while the language label in choice() is tried
            // with the space key.
            QTest::keyClick(exit, Qt::Key_Return);
        } else {
            QTest::mouseClick(exit, Qt::LeftButton);
        }
        QVERIFY(!Registry::instance().isOpen(win::LANGUAGE));
        // The count must be exactly one. The picture ends the program and its window closes as
        // well, and closing that window without a choice ends the program too, so the two paths
        // must not both count.
        QCOMPARE(g_endProgramCalls, 1);
        QVERIFY(!MainWindow::instance());
    }

    void picturesInsideChoicesChooseNothing()
    {
        LanguageWindow* w = showLanguageWindow();
        // The flag and the other picture must keep a click to themselves: if it went on to the
        // choice, the main window would appear.
        QTest::mouseClick(w->findChild<Picture*>("Image2"), Qt::LeftButton);
        QTest::mouseClick(w->findChild<Picture*>("Image11"), Qt::LeftButton);
        QVERIFY(Registry::instance().isOpen(win::LANGUAGE));
        QVERIFY(!MainWindow::instance());
        QCOMPARE(g_endProgramCalls, 0);
    }

    void closingBeforeAChoiceEndsTheProgram()
    {
        LanguageWindow* w = showLanguageWindow();
        // close() runs first in either case. The second half also accepts a close that reports
        // false while the registry has already let the window go.
        QVERIFY(w->close() || !Registry::instance().isOpen(win::LANGUAGE));
        QVERIFY(!Registry::instance().isOpen(win::LANGUAGE));
        QCOMPARE(g_endProgramCalls, 1);
        QVERIFY(!MainWindow::instance());
    }

    void menuDesign_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("parent"); // objectName of the submenu's action, empty: menu bar
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        // The row's name joins name and index, such as "NTC_Sensor 42". The temporary Latin-1 text
        // lasts until the end of the statement, which is enough because QtTest copies the name.
        auto row = [](const char* n, int i, const QString& c, const char* p, bool e, bool ca, bool ch) {
            QTest::newRow(QString("%1 %2").arg(n).arg(i).toLatin1().constData())
                << QString(n) << i << c << QString(p) << e << ca << ch;
        };
        row("COM", 1, "COM Setting", "", true, false, false);
        row("KeyBoard", 34, "KeyBoard", "", false, false, false);
        // Both lock items start checked in the design, and so do both sensor items, so these marks
        // do not exclude each other.
        row("Keylock", 13, "Locked", "KeyBoard", true, true, true);
        row("Keyunlocked", 14, "UnLocked", "KeyBoard", true, true, true);
        row("R101", 36, "R101", "", false, false, false);
        row("NTC_Sensor", 42, "47K - PTC or NTC Sensor", "R101", true, true, true);
        row("PTC_Sensor", 43, "5.6K - PTC Sensor", "R101", true, true, true);
        // Enabled here, although the start bar above lists it as off: this is the design state,
        // and choosing a language is what switches it off.
        row("UpPar", 2, "Upload Par", "", true, false, false);
        row("Down", 3, "Download", "", true, false, false);
        row("StaFaul", 4, "Status/Faults", "", true, false, false);
        row("Scope", 5, "Oscilloscope", "", true, false, false);
        row("Param", 6, "Parameter", "", true, false, false);
        row("HX4400RT", 7, "HX4400 Real Time", "", true, false, false);
        row("AnalogOut", 22, "Conf. Analog Out", "", false, false, false);
        for (const AnalogCaption& a : kAnalogCaptions)
            row(a.name, a.index, QString::fromUtf8(a.italian), "AnalogOut", true, true, false);
        row("Utile", 12, "Utility", "", false, false, false);
        // The five Utility items share the index -1, so the name alone tells them apart.
        row("saveparam", -1, "Save Param", "Utile", true, true, true);
        row("ripri", -1, "Reset Par.", "Utile", true, true, true);
        row("phasing", -1, "Autophasing", "Utile", true, true, true);
        row("EncMarker", -1, "Enc/Out Marker Calibration", "Utile", true, true, true);
        row("default", -1, "Default Par.", "Utile", true, true, true);
        row("ConvFile", 30, "Conversion File", "", true, false, false);
        row("Par40d", 35, "File Par 40d", "ConvFile", true, true, true);
        row("Par32d", 32, "File Par 32d", "ConvFile", true, true, true);
        row("Par52d", 33, "File Par 52d", "ConvFile", true, true, true);
        row("EditPar", 8, "Editor", "", true, false, false);
        row("Information", 9, "Info", "", true, false, false);
        row("Help", 10, "Help", "", true, false, false);
        row("Out", 11, "Exit", "", true, false, false);
    }
    void menuDesign()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, parent);
        QFETCH(bool, enabled);
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        // The main window is opened without a language choice, which would change captions and
        // enabled flags before they could be compared with the design.
        MainWindow* main = MainWindow::showMain();
        QAction* a = MenuItems::instance().item(name, index);
        QVERIFY(a);
        QCOMPARE(a->objectName(), name);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->isEnabled(), enabled);
        QCOMPARE(a->isCheckable(), checkable);
        QCOMPARE(a->isChecked(), checked);
        QVERIFY(a->isVisible());
        // The items have no shortcut keys of their own. The way in by keyboard is F10 or Alt,
        // which menuFromTheKeyboard() tests.
        QVERIFY(a->shortcut().isEmpty());
        QVERIFY(main->findChildren<QAction*>(name).contains(a));
        if (parent.isEmpty()) {
            QVERIFY(main->menuBar()->actions().contains(a));
        } else {
            // A submenu is reached through its action in the menu bar, so the parent is looked up
            // there by object name. It stays null if no entry matches, which the check below
            // reports.
            QAction* p = nullptr;
            for (QAction* top : main->menuBar()->actions())
                if (top->objectName() == parent)
                    p = top;
            QVERIFY(p && p->menu());
            QVERIFY(p->menu()->actions().contains(a));
        }
    }

    void submenuOrder()
    {
        MainWindow* main = MainWindow::showMain();
        QHash<QString, QStringList> expected{
            {"KeyBoard", {"Keylock", "Keyunlocked"}},
            {"R101", {"NTC_Sensor", "PTC_Sensor"}},
            {"Utile", {"saveparam", "ripri", "phasing", "EncMarker", "default"}},
            {"ConvFile", {"Par40d", "Par32d", "Par52d"}},
            {"AnalogOut", {"AzzAnalogOut", "RifVel", "ErrVelocity", "RifCorr", "ilimit", "PosElU", "PosElV",
                           "CorrU", "CorrV", "FemU", "FemV", "TensU", "FaseV", "vbus", "Tacho"}},
        };
        for (QAction* top : main->menuBar()->actions()) {
            if (!top->menu())
                continue;
            QStringList names;
            for (QAction* a : top->menu()->actions())
                names << a->objectName();
            // take() removes the entry it returns. A submenu that is not expected gets an empty
            // list and fails if it holds items, and whatever is left in the table after the loop
            // is a submenu that the bar lacks.
            QCOMPARE(names, expected.take(top->objectName()));
        }
        QVERIFY(expected.isEmpty());
        // each analog-output item answers to its name and Index 41 + N
        for (const AnalogCaption& a : kAnalogCaptions)
            QVERIFY(MenuItems::instance().item(a.name, a.index));
    }

    // The main menu without a mouse: F10, or Alt pressed and released
    // alone, lights the menu bar's first item; the arrows move along the bar
    // (past the items that are off) and into a menu; Enter runs the command.
    void menuFromTheKeyboard_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("opened"); // empty: nothing
        QTest::newRow("F10, Down, Enter: COM Setting") << QStringList{"F10", "Down", "Enter"} << win::SERIAL_STATE;
        QTest::newRow("Alt, Down, Enter: COM Setting") << QStringList{"Alt", "Down", "Enter"} << win::SERIAL_STATE;
        // After the English choice KeyBoard, R101 and UpPar are off, so one Right goes from COM
        // straight to Down. The second skips the six that are off up to ConvFile, where Down opens
        // the menu on Par40d, and a third would reach EditPar.
        QTest::newRow("F10, Right, Enter: Download") << QStringList{"F10", "Right", "Enter"} << win::PRG;
        QTest::newRow("F10, Right, Right, Down, Enter: File Par 40d")
            << QStringList{"F10", "Right", "Right", "Down", "Enter"} << win::CONV40;
        QTest::newRow("F10, Right x 3, Enter: Editor") << QStringList{"F10", "Right", "Right", "Right", "Enter"}
                                                       << win::PARAMETER;
        QTest::newRow("F10, Escape, Enter: nothing") << QStringList{"F10", "Escape", "Enter"} << QString();
        QTest::newRow("F10, F10, Enter: nothing") << QStringList{"F10", "F10", "Enter"} << QString();
    }
    void menuFromTheKeyboard()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, opened);
        RegisterStandIns({win::SERIAL_STATE, win::PRG, win::CONV40, win::PARAMETER});
        MainWindow* main = activeMainWindowByLanguage();
        QVERIFY(main);
        g_events.clear();
        // "Alt" is not in this table, since it is sent as a separate press and release further
        // down. "Enter" means the Return key.
        const QHash<QString, Qt::Key> named{{"F10", Qt::Key_F10}, {"Down", Qt::Key_Down}, {"Right", Qt::Key_Right},
                                            {"Enter", Qt::Key_Return}, {"Escape", Qt::Key_Escape}};
        for (int i = 0; i < keys.size(); ++i) {
            const QString key = keys.at(i);
            // Keys go where the window system sends them: an open menu, else
            // the focus.
            QWidget* target = QApplication::activePopupWidget();
            // The target is looked up again for each key, because the key before may have opened
            // or closed a menu or moved the focus to the bar.
            if (!target)
                target = QApplication::focusWidget();
            if (!target)
                target = main;
            if (key == "Alt") {
                // Qt reports the modifier as held on the press and gone on the release. With no
                // other key in between, this is Alt pressed alone.
                QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
                QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
            } else {
                QTest::keyClick(target, named.value(key));
            }
            // Checked after the first key only: F10 or Alt must move the focus to the bar, while
            // the later keys may move it on.
            if (i == 0)
                QCOMPARE(QApplication::focusWidget(), main->menuBar());
        }
        // The whole list is compared, so a second window opening, or one closing, fails as well as
        // the wrong window.
        QCOMPARE(g_events, opened.isEmpty() ? QStringList() : QStringList{opened + ":load"});
        QVERIFY(!QApplication::activePopupWidget());
    }

    // The same keys with the focus inside a working window, in the drive-
    // number list of the communication-state window: F10, or Alt pressed and
    // released alone, lights the menu bar's first item, and Enter runs the
    // lit command. A converter stand-in, open behind, shows the command's
    // close list at work.
    void menuFromTheDriveList_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("stateOpen"); // the communication-state window at the end
        // COM Setting finds its window already open and brings it forward, so just the converter's
        // closing is noted. The communication-state window is the real one here and leaves no
        // events in these lists, hence the separate stateOpen column.
        const QStringList comSetting{win::CONV32 + ":unload"};
        const QStringList download{win::CONV32 + ":unload", win::PRG + ":load"};
        QTest::newRow("F10, Enter: COM Setting") << QStringList{"F10", "Enter"} << comSetting << true;
        QTest::newRow("Alt, Enter: COM Setting") << QStringList{"Alt", "Enter"} << comSetting << true;
        QTest::newRow("F10, Right, Enter: Download") << QStringList{"F10", "Right", "Enter"} << download << false;
        QTest::newRow("Alt, Right, Enter: Download") << QStringList{"Alt", "Right", "Enter"} << download << false;
    }
    void menuFromTheDriveList()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, events);
        QFETCH(bool, stateOpen);
        MsgSeam seam;
        RegisterLinkWindows();
        RegisterStandIns({win::CONV32, win::PRG});
        MainWindow* main = activeMainWindowByLanguage();
        QVERIFY(main);
        // The converter is shown first so that the communication-state window ends up in front of
        // it, where its list can take the focus.
        Registry::instance().show(win::CONV32);
        auto* state = qobject_cast<CommStateWindow*>(Registry::instance().show(win::SERIAL_STATE));
        QVERIFY(state);
        QCOMPARE(main->mdiArea()->activeSubWindow(), main->subWindowOf(state));
        state->Combo1->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), state->Combo1);
        g_events.clear();

        QMenuBar* bar = main->menuBar();
        for (int i = 0; i < keys.size(); ++i) {
            const QString key = keys.at(i);
            QWidget* target = QApplication::activePopupWidget();
            if (!target)
                target = QApplication::focusWidget();
            // Unlike menuFromTheKeyboard(), this test does not fall back on the main window: the
            // keys must start from the list, and a lost focus is a failure.
            QVERIFY(target);
            if (key == "Alt") {
                QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
                QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
            } else {
                // Any name but "F10" and "Right" is sent as Return, so a new key name in the rows
                // needs its own case here.
                QTest::keyClick(target, key == "F10" ? Qt::Key_F10 : key == "Right" ? Qt::Key_Right : Qt::Key_Return);
            }
            // The first key may light COM and no more. An event noted at this point would mean
            // that a command ran before Enter was pressed.
            if (i == 0) {
                QCOMPARE(QApplication::focusWidget(), bar);
                QCOMPARE(bar->activeAction(), MenuItems::instance().item("COM", 1));
                QVERIFY(g_events.isEmpty());
            }
        }
        QCOMPARE(g_events, events);
        QCOMPARE(Registry::instance().isOpen(win::SERIAL_STATE), stateOpen);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(seam.boxes.isEmpty());
    }

    // The item that F10 lights is seen lit: drawn in the highlight colour,
    // as an open menu's item is, until Escape.
    void keyboardLitItemShows()
    {
        MainWindow* main = activeMainWindowByLanguage();
        QVERIFY(main);
        QMenuBar* bar = main->menuBar();
        QAction* com = MenuItems::instance().item("COM", 1);
        const QColor highlight = bar->palette().color(QPalette::Active, QPalette::Highlight);
        // Counts the pixels inside the item's own rectangle that have exactly the highlight
        // colour, drawing the bar anew at each call.
        const auto litPixels = [&] {
            const QImage image = bar->grab(bar->actionGeometry(com)).toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += image.pixelColor(x, y) == highlight;
            return n;
        };
        // The count before F10 must be zero, or the later one could come from something that is
        // drawn in that colour anyway.
        QCOMPARE(litPixels(), 0);
        QTest::keyClick(main, Qt::Key_F10);
        QCOMPARE(bar->activeAction(), com);
        // More pixels than the item is wide means more than one full row of them: an item 80 wide
        // needs at least 81, so a line one pixel thick is not enough.
        QVERIFY(litPixels() > bar->actionGeometry(com).width());
        // The key goes to the bar, which holds the focus after F10.
        QTest::keyClick(bar, Qt::Key_Escape);
        QCOMPARE(litPixels(), 0);
    }

    void mainWindowHostsChildWindows()
    {
        RegisterStandIns({win::INFO, win::PRG});
        MainWindow* main = MainWindow::showMain();
        Form* info = Registry::instance().show(win::INFO);
        QVERIFY(info);
        QVERIFY(main->subWindowOf(info));
        QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
        // the sub-window takes the form's size (the stand-in has no size hint)
        QVERIFY(main->subWindowOf(info)->width() > 200);
        // The limits are those of the form checked below, 200 by 120. The sub-window must be
        // larger, since it has the form and its own frame to hold.
        QVERIFY(main->subWindowOf(info)->height() > 120);
        QVERIFY(info->width() >= 200 && info->height() >= 120);
        Form* prg = Registry::instance().show(win::PRG);
        QCOMPARE(main->mdiArea()->activeSubWindow(), main->subWindowOf(prg));
        // Showing a window that is already open brings it back to the front. The list of
        // activations therefore names it twice.
        Registry::instance().show(win::INFO);
        QCOMPARE(main->mdiArea()->activeSubWindow(), main->subWindowOf(info));
        QCOMPARE(g_activations, QStringList({win::INFO, win::PRG, win::INFO}));
        // the language window never goes into the work area
        LanguageWindow* lw = showLanguageWindow();
        QVERIFY(lw->isWindow());
        QVERIFY(!main->subWindowOf(lw));
    }

    // The shell's windows name every control for a screen reader and never
    // hide what a control shows behind its name.
    void accessibleNamesShowValues_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("language") << win::LANGUAGE;
        QTest::newRow("information") << win::INFO;
        QTest::newRow("password, login") << win::PSW;
        // The first word is the window's id and the second asks for another view of it;
        // accessibleNamesShowValues() splits them at the blank.
        QTest::newRow("password, options") << win::PSW + " options";
        QTest::newRow("main") << QStringLiteral("main");
    }
    void accessibleNamesShowValues()
    {
        QFETCH(QString, window);
        QWidget* w = nullptr;
        if (window == "main") {
            w = MainWindow::showMain();
        } else {
            // The main window comes first so that the form opens in its work area, as it does in
            // use.
            MainWindow::showMain();
            Form* f = Registry::instance().show(window.section(' ', 0, 0));
            QVERIFY(f);
            w = f;
            // For the options view the password window shows Frame1, what lies directly in it and
            // the controls named Option..., and hides the rest. The controls are switched by hand,
            // so no password has to be entered.
            if (window.endsWith(" options")) {
                for (QWidget* c : f->findChildren<QWidget*>())
                    c->setVisible(c->objectName().startsWith("Frame1") || c->objectName().startsWith("Option")
                                  || c->parentWidget()->objectName() == "Frame1");
            }
            // Values typed into the boxes are heard too.
            for (QLineEdit* edit : f->findChildren<QLineEdit*>())
                edit->setText(QStringLiteral("typed 42"));
        }
        const QStringList problems = accessibilityProblems(w);
        // The lines are joined into one message, so a single run names all the controls that fall
        // short.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }

    // The program's own icon on the main window, on the windows in its work
    // area and on the language window, never the toolkit's logo.
    void programIcon()
    {
        RegisterStandIns({win::INFO});
        // All the icons are compared as images drawn at the same asked size of 32, so the
        // comparison is by what is seen and not by the icon object.
        const QImage ours = ProgramIcon().pixmap(32).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                colours.insert(ours.pixel(x, y));
        // A blank icon would equal another blank one and let the comparisons below pass, so the
        // program's icon must first prove to be a picture.
        QVERIFY(colours.size() >= 4);
        LanguageWindow* lw = showLanguageWindow();
        QCOMPARE(lw->windowIcon().pixmap(32).toImage(), ours);
        MainWindow* main = MainWindow::showMain();
        QCOMPARE(main->windowIcon().pixmap(32).toImage(), ours);
        QMdiSubWindow* sub = main->subWindowOf(Registry::instance().show(win::INFO));
        QVERIFY(sub);
        QCOMPARE(sub->windowIcon().pixmap(32).toImage(), ours);
        // The last check guards against the program's icon being the toolkit's own title-bar
        // picture, in which case the equalities above would still hold.
        QVERIFY(ours != sub->style()->standardIcon(QStyle::SP_TitleBarMenuButton).pixmap(32).toImage());
    }

    // The real communication-state window opens in the work area from
    // "COM Setting" and goes with the main window.
    void comSettingOpensTheCommunicationStateWindow()
    {
        MsgSeam seam;
        RegisterLinkWindows();
        LanguageWindow* w = showLanguageWindow();
        QTest::mouseClick(w->findChild<ChoiceLabel*>("Label2"), Qt::LeftButton);
        MainWindow* main = MainWindow::instance();
        QVERIFY(main);
        // trigger() runs the command in the same way as a click on the item, so the window must be
        // open when it returns.
        MenuItems::instance().item("COM", 1)->trigger();
        Form* state = Registry::instance().find(win::SERIAL_STATE);
        QVERIFY(qobject_cast<CommStateWindow*>(state));
        QVERIFY(main->subWindowOf(state));
        QVERIFY(main->subWindowOf(state)->isVisible());
        QCOMPARE(main->mdiArea()->activeSubWindow(), main->subWindowOf(state));
        // Closing the main window has to unload the communication-state window and end the program
        // once, without putting up a message box.
        QVERIFY(main->close());
        QVERIFY(!Registry::instance().isOpen(win::SERIAL_STATE));
        QCOMPARE(g_endProgramCalls, 1);
        QVERIFY(seam.boxes.isEmpty());
    }
};

// Makes the main() that starts the application and runs the class. The include after it brings in
// the code that Qt's moc generates, needed because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_MAIN(TestShellStart)
#include "test_shell_start.moc"
