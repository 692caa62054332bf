// How a window looks to the user, as far as geometry tells: every shown
// control lies inside the area of its parent, no two shown controls of one
// parent overlap (a frame drawn around controls holds them; a pixel of
// rounding is no overlap), and the text of a label or button fits its
// control. The result lists each fault found, so a failure names them all.
#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace layoutcheck {

inline QString nameOf(const QWidget* w)
{
    QString n = w->objectName();
    if (n.isEmpty())
        n = QString::fromLatin1(w->metaObject()->className());
    const QString tag = w->property("Tag").toString();
    if (!tag.isEmpty())
        n += QStringLiteral(" [") + tag + QLatin1Char(']');
    const QRect g = w->geometry();
    return n + QStringLiteral(" (%1,%2 %3x%4)").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// Controls whose children are the controls of a window: plain widgets and
// frames. The inner parts of a grid, combo or menu bar are not looked into.
inline bool holdsControls(const QWidget* w)
{
    const char* cls = w->metaObject()->className();
    return qstrcmp(cls, "QWidget") == 0 || qstrcmp(cls, "QFrame") == 0 || qobject_cast<const QGroupBox*>(w);
}

// A line drawn across others is a drawing, not a control that covers them.
inline bool isDrawing(const QWidget* w)
{
    return qstrcmp(w->metaObject()->className(), "ui::VbLine") == 0 ||
           w->testAttribute(Qt::WA_TransparentForMouseEvents);
}

// A frame drawn around controls holds them on the screen, though not as
// their parent.
inline bool isPanel(const QWidget* w)
{
    return qstrcmp(w->metaObject()->className(), "QFrame") == 0 || qobject_cast<const QGroupBox*>(w);
}

// Two controls cover each other by more than the pixel that rounding twips
// to pixels may give, and neither is a panel holding the other.
inline bool overlap(const QWidget* a, const QWidget* b)
{
    const QRect both = a->geometry() & b->geometry();
    if (both.width() <= 1 || both.height() <= 1)
        return false;
    if ((isPanel(a) && a->geometry().contains(b->geometry())) || (isPanel(b) && b->geometry().contains(a->geometry())))
        return false;
    return true;
}

// The text a label or button shows, and whether it fits: on one line its
// width, in a label that wraps its lines the height of them all (and the
// widest word).
inline bool textFits(const QWidget* w, QString& text)
{
    QRect room;
    bool wrap = false;
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->textFormat() == Qt::RichText || !l->pixmap().isNull())
            return true;
        text = l->text();
        room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        wrap = l->wordWrap();
    } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        text = b->text();
        text.remove(QLatin1Char('&'));
        room = b->rect().adjusted(2, 0, -2, 0);
    } else {
        return true;
    }
    const QString shown = text.trimmed();
    if (shown.isEmpty())
        return true;
    const QFontMetrics fm = w->fontMetrics();
    // A pixel more than the room is rounding (twips to pixels, the font's
    // leading), not a cut the eye sees.
    if (!wrap)
        return fm.horizontalAdvance(shown) <= room.width() + 1;
    // Lines break where the label breaks them, at its own width.
    const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, shown);
    return need.width() <= room.width() + 1 && need.height() <= room.height() + 1;
}

inline void collect(const QWidget* parent, const QWidget* window, QStringList& faults)
{
    QList<const QWidget*> kids;
    for (QObject* o : parent->children())
        if (auto* k = qobject_cast<const QWidget*>(o); k && !k->isWindow() && k->isVisibleTo(window))
            kids.append(k);
    for (qsizetype i = 0; i < kids.size(); ++i) {
        const QWidget* k = kids[i];
        if (!parent->rect().contains(k->geometry()))
            faults << nameOf(k) + QStringLiteral(" lies outside ") + nameOf(parent);
        QString text;
        if (!textFits(k, text))
            faults << nameOf(k) + QStringLiteral(" cuts its text \"") + text + QLatin1Char('"');
        if (isDrawing(k))
            continue;
        for (qsizetype j = i + 1; j < kids.size(); ++j)
            if (!isDrawing(kids[j]) && overlap(k, kids[j]))
                faults << nameOf(k) + QStringLiteral(" overlaps ") + nameOf(kids[j]);
        if (holdsControls(k))
            collect(k, window, faults);
    }
}

// The faults of a shown window, empty when it looks right.
inline QStringList faults(const QWidget* window)
{
    QStringList out;
    collect(window, window, out);
    return out;
}

}  // namespace layoutcheck
