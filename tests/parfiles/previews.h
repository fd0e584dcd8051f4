#pragma once
// The report previews open as top-level windows.
#include "parfiles/reportpreview.h"

#include <QApplication>
#include <QList>

inline QList<hx::ReportPreview*> Previews()
{
    QList<hx::ReportPreview*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<hx::ReportPreview*>(w))
            out << p;
    return out;
}
