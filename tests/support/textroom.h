#pragma once
// The room a control gives its text, as the style lays the control out, and
// the room its text takes in the control's font. A caption is whole when the
// second fits into the first.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QtMath>
#include <algorithm>

namespace textroom {

// The room a text takes in a widget's font; several lines: the widest, and
// all of them high.
inline QSize TextSize(const QWidget* w, const QString& text, bool mnemonic)
{
    return w->fontMetrics().size(mnemonic ? Qt::TextShowMnemonic : 0, text);
}

// The room a label gives its text: the contents less the margin and, on the
// side the text is aligned to, the indent (a framed label without an indent
// of its own keeps half an "x" from its frame).
inline QRect LabelRoom(const QLabel* l)
{
    QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0)
        indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - l->margin();
    if (indent > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        if (align & Qt::AlignLeft)
            r.setLeft(r.left() + indent);
        if (align & Qt::AlignRight)
            r.setRight(r.right() - indent);
        if (align & Qt::AlignTop)
            r.setTop(r.top() + indent);
        if (align & Qt::AlignBottom)
            r.setBottom(r.bottom() - indent);
    }
    return r;
}

// The room a label's text takes: rich text as a document lays it out; a
// word-wrapped text as wide as the room and as high as its lines wrapped
// there.
inline QSize LabelNeed(const QLabel* l)
{
    const QString text = l->text();
    const bool rich = l->textFormat() == Qt::RichText
        || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (l->wordWrap())
            doc.setTextWidth(LabelRoom(l).width());
        return QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    }
    const int mnemonic = l->buddy() ? Qt::TextShowMnemonic : 0;
    if (l->wordWrap()) {
        const QRect room = LabelRoom(l);
        const QRect wrapped = l->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                           Qt::TextWordWrap | mnemonic, text);
        return QSize(std::min(wrapped.width(), room.width()), wrapped.height());
    }
    return TextSize(l, text, mnemonic != 0);
}

// The room a button gives its text, as the style lays the button out: a
// push button's contents, a check box's or an option's text beside its
// indicator; an icon takes its width and a gap.
inline QRect ButtonRoom(const QAbstractButton* b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = b->rect();
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(b))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(b))
        element = QStyle::SE_RadioButtonContents;
    if (auto* push = qobject_cast<const QPushButton*>(b); push && push->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    QRect room = b->style()->subElementRect(element, &opt, b);
    if (!b->icon().isNull())
        room.setWidth(room.width() - b->iconSize().width() - 4);
    return room;
}

// A group box's title: from where the style puts it to the box's right edge.
inline QRect TitleRoom(const QGroupBox* g)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    return QRect(label.left(), label.top(), g->width() - label.left(), label.height());
}

// The room a line edit gives its text: its contents less the text margins
// and the two pixels a side, one above and below, that it keeps itself.
inline QRect LineEditRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (e->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    opt.features = QStyleOptionFrame::None;
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return contents.adjusted(m.left() + 2, m.top() + 1, -m.right() - 2, -m.bottom() - 1);
}

// The room a closed list gives the item it shows.
inline QRect ComboRoom(const QComboBox* c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.rect = c->rect();
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
}

} // namespace textroom
