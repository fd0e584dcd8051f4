#pragma once
// A program folder with small templates and parameter files for the editor's
// tests, and helpers that drive the window through its seams.
#include "link/captions.h"
#include "link/state.h"
#include "parfiles/editorwindow.h"
#include "parfiles/parfiles.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/windowids.h"

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace fixture {

// Index 0 STATUS, 1 hidden, 2 Gain (0.01), 3 Speed (scale 1, step 5),
// 4 Torque (0.1), 5 Accel (10).
inline const QByteArray kData =
    "#Name\tValue\tUnit\tRaw\tMin\tMax\tStep\tScale\r\n"
    "*STATUS\t0\t-\t0\t0\t65535\t1\t1\r\n"
    "Reserved\r\n"
    "*Gain\t0\tA\t0\t0\t1000\t0.01\t0.01\r\n"
    "*Speed\t0\trpm\t0\t0\t6000\t5\t1\r\n"
    "*Torque\t0\tNm\t0\t0\t1000\t0.1\t0.1\r\n"
    "*Accel\t0\trpm/s\t0\t0\t500\t10\t10\r\n";

inline QByteArray StatusTemplate()
{
    QByteArray out = "Bit\tState\tIf 0\tIf 1\tValue\r\n";
    for (int b = 0; b < 16; ++b) {
        if (b == 9)
            out += "Bit 9\t\tX\tX\t0\r\n";
        else if (b == 14)
            out += "Bit 14\t\t x \t x \t0\r\n";
        else
            out += "Bit " + QByteArray::number(b) + "\t\tOff " + QByteArray::number(b) + "\tOn " + QByteArray::number(b) + "\t0\r\n";
    }
    return out;
}

// A data template of n shown rows named name0, name1 ..., 0 to 100 step 1.
inline QByteArray RowsTemplate(int n, const QByteArray& name)
{
    QByteArray data = "#Name\tValue\tUnit\tRaw\tMin\tMax\tStep\tScale\r\n";
    for (int i = 0; i < n; ++i)
        data += "*" + name + QByteArray::number(i) + "\t0\tV\t0\t0\t100\t1\t1\r\n";
    return data;
}

inline QByteArray Repeat(const QByteArray& line, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += line;
    return out;
}

// The opened file: blocks 1 and 2 of the hidden index deliberately not
// value + 1 and + 2, so a copy and a rebuild differ.
inline QByteArray Image(const QByteArray& status = "-24576")
{
    return status + "\r\n 7 \r\n150\r\n 3000 \r\n 500 \r\n 123 \r\n" + Repeat("-1 \r\n", 250)
        + "-24575 \r\n 99 \r\n 151 \r\n 3001 \r\n 501 \r\n 124 \r\n" + Repeat("-1 \r\n", 250)
        + "-24574 \r\n 98 \r\n 152 \r\n 3002 \r\n 502 \r\n 125 \r\n" + Repeat("-1 \r\n", 250)
        + Repeat("-1 \r\n", 256);
}

// A release 3.0 file of the folder's 3.0 template (three parameters, Old0
// to Old2): 11, 12 and 13, and "-1" at every index that release does not use.
inline QByteArray OldImage()
{
    return "11\r\n12\r\n13\r\n" + Repeat("-1\r\n", 253) + " 12 \r\n 13 \r\n 14 \r\n" + Repeat("-1\r\n", 253)
        + " 13 \r\n 14 \r\n 15 \r\n" + Repeat("-1\r\n", 253) + Repeat("-1\r\n", 256);
}

inline void Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

inline QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        for (const char* nn : {"30", "32", "52"}) {
            for (const char* lang : {"ita", "eng"}) {
                Write(dir.filePath(QString("dataRel%1%2.txt").arg(nn, lang)), nn == QByteArray("30") ? RowsTemplate(3, "Old") : kData);
                Write(dir.filePath(QString("statusRel%1%2.txt").arg(nn, lang)), StatusTemplate());
            }
        }
        Write(path("motor.32d"), Image());
        hx::SetProgramFolder(dir.path());
    }
    ~Folder() { hx::SetProgramFolder(QString()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Makes `typed` a symbolic link to the first name of "a>b>...", each a
    // link to the next, written relative as ln -s a typed does; the last
    // name is not made. False when a link could not be made.
    bool link(const QString& typed, const QString& chain) const
    {
        QString from = typed;
        for (const QString& to : chain.split('>')) {
            if (!QFile::link(to, path(from)))
                return false;
            from = to;
        }
        return true;
    }
};

inline hx::ParameterEditor* LoadEditor()
{
    hx::Registry::instance().registerWindow(hx::win::PARAMETER, [] { return new hx::ParameterEditor; });
    return static_cast<hx::ParameterEditor*>(hx::Registry::instance().show(hx::win::PARAMETER));
}

inline void Open(hx::ParameterEditor* w, hx::FileDialogSeam& dialogs, const QString& path)
{
    dialogs.answers << path;
    w->btnOpen_Click();
}

// An editor with motor.32d of the folder opened, and both seams.
struct Opened {
    Folder folder;
    hx::FileDialogSeam dialogs;
    hx::MsgSeam boxes;
    hx::ParameterEditor* w = nullptr;
    Opened() : w(LoadEditor()) { Open(w, dialogs, folder.path("motor.32d")); }
};

// Each case starts without windows, with English and fresh shared state.
inline void Reset()
{
    hx::Registry::instance().reset();
    hx::ResetSharedState();
    hx::InitCaptionTables();
    hx::LanguageIndex = 1;
}

inline QString Cell(QTableWidget* t, int row, int col)
{
    return t->item(row, col) ? t->item(row, col)->text() : QString("<none>");
}

// Types on the parameter table: '\n' is Enter, '\b' Backspace.
inline void Type(hx::ParameterEditor* w, int row, const QString& keys)
{
    w->MSFlexGrid1->setCurrentCell(row, 1);
    for (QChar c : keys) {
        if (c == '\n')
            QTest::keyClick(w->MSFlexGrid1, Qt::Key_Return);
        else if (c == '\b')
            QTest::keyClick(w->MSFlexGrid1, Qt::Key_Backspace);
        else
            QTest::keyClicks(w->MSFlexGrid1, QString(c));
    }
}

inline QStringList Texts(const hx::MsgSeam& seam)
{
    QStringList out;
    for (const hx::MsgRecord& r : seam.boxes)
        out << r.text;
    return out;
}

} // namespace fixture
