#pragma once
// Page trees deeper than qpdf walks.
//
// qpdf walks a page tree by recursion, one call per level, when it lists the pages, when it
// pushes what pages inherit down to them (before a page is copied, and when an output takes
// its input's own document) and when it copies a page: a tree some ten thousand levels
// deep, a file of a few MB that qpdf --check reads clean, overflows the stack. Such a tree
// is made flat in the document as read, before qpdf walks it, by a walk that keeps its own
// stack: its pages become kids of the root node, in their order, each holding what it
// inherited. Nothing changes in the file; trees of ordinary depth are left as they are.
#include <qpdf/QPDF.hh>

#include <cstddef>
#include <functional>

namespace engine::detail {

/// Levels of page tree nodes left for qpdf to walk itself: far more than any file made for
/// print has, and a small part of any thread's stack in qpdf's walks.
inline constexpr std::size_t deepest_page_tree = 256;

/// When the page tree of `pdf` has more than `deepest` levels of nodes above a page: its
/// pages become the kids of its root node, in their order, each with the /MediaBox,
/// /CropBox, /Resources and /Rotate it inherited and does not have itself; a page met again
/// is a copy of its own from then on, as qpdf makes it. A node met twice (a tree that comes
/// back to a node above, or two nodes sharing one below them, both of which qpdf refuses
/// as it walks) throws a QPDFExc once the walk has been that deep; before that it is left
/// for qpdf to refuse. Returns whether the tree was made flat. `go_on`, called before each
/// kid is read, may throw to end the walk (an open that was cancelled).
bool flatten_deep_page_tree(QPDF& pdf, std::size_t deepest = deepest_page_tree,
                            const std::function<void()>& go_on = {});

} // namespace engine::detail
