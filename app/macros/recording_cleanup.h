#pragma once
// Clean-up after a macro recording: presses that were never released (auto-repeat, a key held
// when the recording stopped) are taken out of the recorded steps, so the macro leaves no key or
// button held. Works on the root node of a macro step list: the node type must offer
//   children     a std::vector<Node*> of the top-level rows, in row order
//   stepType     the row's step code (int; only the low 8 bits count)
//   stepValue    the row's value (int)
//   RemoveChild(Node*)
// Only the node tree changes; the caller refills the list control when the result is false.

#include <map>
#include <string>
#include <vector>

#include "app/keys/key_codes.h"
#include "app/stores/shared_stores.h"

// Empties the four recording counters (a recording starts).
void ClearRecordCounters();

// The key under which RecordKeyPressCounts and RecordKeyReleaseCounts count a key or modifier row:
// a key's KeyCode, a modifier's bit with 0x100 added, so that a modifier and the key whose code
// equals its bit (Alt 4 and the key code 4) are counted apart.
inline int RecordKeyCounterKey(int stepType, int stepValue) {
  const int kind = stepType & 0x7F;
  return kind == 0x01 ? (0x100 | (stepValue & 0xFF)) : stepValue;
}

namespace recording_cleanup_detail {

inline bool IsKeyPress(int type) {
  type &= 0xFF;
  return type == 0x81 || type == 0x82;
}

inline bool IsButtonPress(int type) {
  switch (type & 0xFF) {
    case 0xA1:
    case 0xA2:
    case 0xA4:
    case 0xA8:
    case 0xB0:
      return true;
    default:
      return false;
  }
}

// Takes up to `count` rows, last first, that `match` accepts, and removes them from the root.
template <class Node, class Match>
void RemoveLastRows(Node* root, int count, Match match) {
  if (root == nullptr || count <= 0) return;
  std::vector<Node*> taken;
  for (auto it = root->children.rbegin(); it != root->children.rend() && static_cast<int>(taken.size()) < count; ++it) {
    if (*it != nullptr && match(**it)) taken.push_back(*it);
  }
  for (Node* row : taken) root->RemoveChild(row);
}

}  // namespace recording_cleanup_detail

// Removes the last `count` press rows (0x81, 0x82) whose counter key (RecordKeyCounterKey) is `key`.
template <class Node>
void RemoveKeyPressRows(int key, int count, Node* root) {
  recording_cleanup_detail::RemoveLastRows(root, count, [key](const Node& row) {
    return recording_cleanup_detail::IsKeyPress(row.stepType) &&
           RecordKeyCounterKey(row.stepType, row.stepValue) == key;
  });
}

// Removes the last `count` button press rows whose step name (GetMouseStepName) is `text`.
// Release rows stay: removing them would leave the matching press without its release.
template <class Node>
void RemoveButtonRows(const std::u16string& text, int count, Node* root) {
  recording_cleanup_detail::RemoveLastRows(root, count, [&text](const Node& row) {
    return recording_cleanup_detail::IsButtonPress(row.stepType) && GetMouseStepName(row.stepType & 0xFF) == text;
  });
}

// For every key and button pressed more often than released, removes the surplus presses.
// True when every count matched (nothing to remove). With no list nothing is removed.
template <class Node>
bool RemoveUnreleasedPresses(Node* root) {
  const std::map<int, int> keyPresses = RecordKeyPressCounts.Copy();
  const std::map<int, int> keyReleases = RecordKeyReleaseCounts.Copy();
  const std::map<std::u16string, int> buttonPresses = RecordButtonPressCounts.Copy();
  const std::map<std::u16string, int> buttonReleases = RecordButtonReleaseCounts.Copy();
  bool balanced = true;
  for (const auto& [key, presses] : keyPresses) {
    auto it = keyReleases.find(key);
    const int n = presses - (it == keyReleases.end() ? 0 : it->second);
    if (n != 0) balanced = false;
    if (n > 0) RemoveKeyPressRows(key, n, root);
  }
  for (const auto& [text, presses] : buttonPresses) {
    auto it = buttonReleases.find(text);
    const int n = presses - (it == buttonReleases.end() ? 0 : it->second);
    if (n != 0) balanced = false;
    if (n > 0) RemoveButtonRows(text, n, root);
  }
  return balanced;
}
