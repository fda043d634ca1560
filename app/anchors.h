#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

// Keeps a control's distance to the edges it is anchored to when its parent is resized.
enum Anchor
{
    AnchorLeft = 1,
    AnchorTop = 2,
    AnchorRight = 4,
    AnchorBottom = 8,
    AnchorAll = 15
};

QRect anchoredGeometry(const QRect &design, int anchors, const QSize &designParent, const QSize &parent);

// The controls of one parent, placed as drawn for its designed size and moved by their anchors when
// it has another size.
class AnchoredControls
{
public:
    explicit AnchoredControls(const QSize &designParent) : m_designParent(designParent) {}

    // Puts the control where it was drawn and keeps its anchors.
    void place(QWidget *w, const QRect &design, int anchors);
    // Moves every control to where its anchors put it in the parent's present size.
    void apply(const QSize &parent) const;

private:
    struct Placed
    {
        QWidget *widget;
        QRect design;
        int anchors;
    };
    QSize m_designParent;
    std::vector<Placed> m_placed;
};
