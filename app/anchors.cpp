/*
 * Repositions controls when their parent's size differs from the size they were drawn for, each
 * axis separately. place records the drawn rectangle and anchor bits, and apply always works from
 * those records, so repeated resizes never add up errors.
 */
#include "anchors.h"

#include <QWidget>

namespace {
// One axis: anchored to both ends it stretches, to the far end only it moves, else it stays.
void place(int designPos, int designLen, int designSpan, int span, bool nearEdge, bool farEdge, int &pos,
           int &len)
{
    // Drawn parent 400 wide, now 500: growth is 100, so a control at x 10 and width 80 anchored
    // left and right becomes 180 wide; anchored right only, it moves to x 110.
    const int growth = span - designSpan;
    pos = designPos;
    len = designLen;
    if (nearEdge && farEdge)
        len = qMax(0, designLen + growth);
    else if (farEdge)
        pos = designPos + growth;
}
} // namespace

QRect anchoredGeometry(const QRect &design, int anchors, const QSize &designParent, const QSize &parent)
{
    int x, w, y, h;
    place(design.x(), design.width(), designParent.width(), parent.width(), anchors & AnchorLeft,
          anchors & AnchorRight, x, w);
    place(design.y(), design.height(), designParent.height(), parent.height(), anchors & AnchorTop,
          anchors & AnchorBottom, y, h);
    return QRect(x, y, w, h);
}

void AnchoredControls::place(QWidget *w, const QRect &design, int anchors)
{
    w->setGeometry(design);
    m_placed.push_back({w, design, anchors});
}

void AnchoredControls::apply(const QSize &parent) const
{
    for (const Placed &p : m_placed)
        p.widget->setGeometry(anchoredGeometry(p.design, p.anchors, m_designParent, parent));
}
