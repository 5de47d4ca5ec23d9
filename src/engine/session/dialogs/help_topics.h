#pragma once
// The quick-help window's contents: the topic tree, the text of every topic,
// and the text shown last. The syntax lines of a command topic are the
// command's accepted names read from the command table, so the help cannot
// drift from what the command line accepts.

#include <string>
#include <vector>

namespace tavorin {

struct HelpNode {
  std::string Text;                // the node's caption, also the topic's name
  int Parent = -1;                 // index of the parent node; -1 for a root
  std::string Command;             // the command a command topic describes; empty otherwise
  std::vector<std::string> Lines;  // the topic's text; empty for a group
};

// Every node in tree order (a parent before its children, siblings in order).
const std::vector<HelpNode>& HelpTree();

// The About box's text.
std::string AboutText();

class QuickHelp {
 public:
  // A click in the tree on node `index` (-1: nothing selected). A topic replaces
  // the text; a group or nothing leaves the text shown as it was.
  void Click(int index);
  // The text shown: empty until a topic is clicked, then the topic read last,
  // kept from one opening to the next.
  const std::vector<std::string>& Shown() const { return shown_; }

 private:
  std::vector<std::string> shown_;
};

}  // namespace tavorin
