/*
 * Builds the uncaptioned OK and Cancel pair and composes control-array names; captions and click
 * handlers are left to the calling dialog.
 */
#include "base/qt_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

namespace comm {

QHBoxLayout* okCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(parent);
    ok->setObjectName("cmdOk");
    cancel = new QPushButton(parent);
    cancel->setObjectName("cmdCan");
    // The layout has no owner until the caller adds it to another one.
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QString controlName(const char* base, int i) { return QString("%1_%2").arg(base).arg(i); }

}  // namespace comm
