#pragma once
// The text of a macro step row: the node keeps the step's text and value, and its row shows the
// text behind the list's indentation (the UI kit's spacing tags: 6 pixels, then 24 per level).
// Works on the macro step list's node type, which offers
//   text (std::u16string), stepValue (int), level (int), row (a control with SetText and Invalidate)

#include <string>

// The indentation tags of a row at `level` (0 for a top-level row).
inline std::u16string StepRowIndent(int level) {
  std::u16string indent = u"<x 6>";
  for (int i = 0; i < level; ++i) indent += u"<x 24>";
  return indent;
}

template <class Node>
void SetMarcoListNodeText(Node* node, const std::u16string& text, int value) {
  if (node == nullptr) return;
  node->text = text;
  node->stepValue = value;
  if (node->row != nullptr) {
    node->row->SetText(StepRowIndent(node->level) + text);
    node->row->Invalidate();
  }
}
