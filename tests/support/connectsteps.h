#pragma once
// The steps a user takes to reach a drive through the real windows: the
// language choice, then COM Setting with drive 1 picked and the link
// switched on. The connect tick then runs from the window's own timer.
#include "link/commstate.h"
#include "platform/menus.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "widgets/switch.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

namespace hxtest {

// "Label1" chooses Italian, "Label2" English.
inline void ChooseLanguage(const char* label)
{
    hx::Registry::instance().show(hx::win::LANGUAGE);
    QTest::mouseClick(hx::Registry::instance().find(hx::win::LANGUAGE)->findChild<QLabel*>(label), Qt::LeftButton);
}

// Opens COM Setting, picks drive 1 and switches the link on; nullptr when
// the window did not open.
inline hx::CommStateWindow* SwitchOnFromComSetting()
{
    hx::MenuItems::instance().item(QStringLiteral("COM"), 1)->trigger();
    auto* state = qobject_cast<hx::CommStateWindow*>(hx::Registry::instance().find(hx::win::SERIAL_STATE));
    if (!state)
        return nullptr;
    state->Combo1->setCurrentIndex(0);
    state->Combo1_Click();
    QTest::keyClick(state->CWButton1, Qt::Key_Space);
    return state;
}

} // namespace hxtest
