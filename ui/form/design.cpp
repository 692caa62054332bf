/*
 * Turns a table of rows into live widgets in one pass, in table order. For each row build() has
 * make() choose the class, then sets name, place, caption, font, visibility and tag before the
 * callback sees the widget. The vector of finished widgets is both the result and the lookup for
 * parents, so a container's row must come before the rows inside it.
 */
#include "form/design.h"

#include <QFrame>
#include <QPushButton>

#include "flexgrid/flexgrid.h"
#include "form/form.h"
#include "spinbuddy/spinbuddy.h"
#include "vbcombo/vbcombo.h"
#include "vblabel/vblabel.h"
#include "vbline/vbline.h"
#include "vbtextbox/vbtextbox.h"

namespace ui::form {

namespace {

// Every Kind needs its case here, since build() uses the result without testing for null.
QWidget* make(Kind kind, QWidget* parent, const char* caption)
{
    switch (kind) {
    case Kind::Label: return new VbLabel(parent);
    case Kind::TextBox: return new VbTextBox(parent);
    case Kind::DropDownCombo: return new VbCombo(parent, 0);
    case Kind::SimpleCombo: return new VbCombo(parent, 1);
    case Kind::DropDownList: return new VbCombo(parent, 2);
    case Kind::Button: return caption ? new QPushButton(QString::fromLatin1(caption), parent) : new QPushButton(parent);
    case Kind::Frame: {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::Box);
        return f;
    }
    case Kind::Panel: return new QFrame(parent);
    case Kind::Grid: return new FlexGrid(parent);
    case Kind::Line: return new VbLine(parent);
    case Kind::Spin: return new SpinBuddy(parent);
    }
    return nullptr;
}

}  // namespace

std::vector<QWidget*> build(QWidget* client, std::span<const DesignControl> table,
                            const std::function<void(const DesignControl&, QWidget*)>& made)
{
    std::vector<QWidget*> out;
    out.reserve(table.size());
    for (const DesignControl& row : table) {
        // Rows count from 0, so parent 2 is the third widget made; at() throws std::out_of_range
        // for a row not made yet.
        QWidget* parent = row.parent == kOnClient ? client : out.at(std::size_t(row.parent));
        QWidget* w = make(row.kind, parent, row.caption);
        w->setObjectName(QString::fromLatin1(row.name));
        if (row.rect) {
            const DesignRect& r = *row.rect;
            if (row.kind == Kind::Line)
                static_cast<VbLine*>(w)->setPoints(r.left, r.top, r.width, r.height);
            else
                place(w, r.left, r.top, r.width, r.height);
        }
        // A label's caption once it has its size, as the design loads it.
        if (auto* l = qobject_cast<VbLabel*>(w); l && row.caption)
            l->setCaption(QString::fromLatin1(row.caption));
        // A row that names a family must give its points too: the default is 0, and Qt takes only
        // sizes above 0.
        if (row.font.family)
            w->setFont(designFont(row.font.family, row.font.points, row.font.bold));
        // A shown row shows with its window, as Qt's children do.
        if (!row.visible)
            w->setVisible(false);
        if (row.tag)
            setTag(w, row.tag);
        out.push_back(w);
        if (made)
            made(row, w);
    }
    return out;
}

}  // namespace ui::form
