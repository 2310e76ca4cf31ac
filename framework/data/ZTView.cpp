/*
 * Gives the tree view its read-only setup, and lets any item view keep showing its selection after
 * focus leaves by copying the active highlight colours into the inactive colour group.
 */
#include "framework/data/ZTView.h"

#include <QPalette>

void KeepSelectionVisible(QAbstractItemView& view) {
    QPalette pal = view.palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    view.setPalette(pal);
}

TZuvelTreeView::TZuvelTreeView(QWidget* parent) : QTreeWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeepSelectionVisible(*this);
}

TZuvelTreeView::~TZuvelTreeView() = default;
