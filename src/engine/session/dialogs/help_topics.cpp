/*
 * Builds the quick-help tree once and remembers the text of the topic opened last. HelpTree runs
 * BuildTree on its first call; BuildTree turns the rows of kCommandTopics into nodes, and
 * CommandLines writes the text of each, taking the accepted names from FindCommand. The tree is a
 * flat vector whose nodes name their parent by index, so a parent is pushed before its children
 * and its position must not shift afterwards. QuickHelp::Click takes an index into that same
 * vector and copies the lines found there.
 */
#include "engine/session/dialogs/help_topics.h"

#include "engine/session/command_table.h"

namespace tavorin {

namespace {

// A command topic: its group under "Commands" (empty: directly under it), its
// caption, what it does, the command it describes and its key ("No": none).
struct CommandTopic {
  // Compared only with the row before, so rows of one group must stand together; a group resumed
  // later would get a second node of the same name.
  const char* Group;
  const char* Caption;
  const char* Description;
  // Must be a spelling FindCommand accepts, exact case included; otherwise the topic's syntax part
  // stays empty. It is also copied to the node's Command.
  const char* Command;
  // Printed as it stands, "No" included; changing it here changes the help text and binds no key.
  const char* Shortcut;
};

// The order of the rows is the order of the tree, and an empty group between two named ones puts
// its topic directly under "Commands".
const CommandTopic kCommandTopics[] = {
    {"File", "New", "Start a new drawing.", "new", "Ctrl+N"},
    {"File", "Open", "Open a drawing file.", "open", "Ctrl+O"},
    {"File", "Save", "Save the drawing.", "save", "Ctrl+S"},
    {"File", "Save as", "Save the drawing under another name.", "saveas", "No"},
    {"File", "Load script", "Load and run a script.", "load", "No"},
    {"File", "Quit", "Close tavorin.", "quit", "No"},
    {"", "Layer", "Show the layers manager.", "layer", "No"},
    {"Edit", "Select", "Select entities by the mouse.", "select", "No"},
    {"Edit", "Select all", "Select all entities.", "selectall", "Ctrl+A"},
    {"Edit", "Deselect all", "Deselect all entities.", "deselect", "Escape"},
    {"Edit", "Copy", "Copy all selected entities.", "copy", "Ctrl+C"},
    {"Edit", "Paste", "Paste all copied entities.", "paste", "Ctrl+V"},
    {"Edit", "Undo",
     "Take back the last edit (many steps deep); while an entity is being drawn, remove its last vertex first.",
     "undo", "Ctrl+Z"},
    {"Edit", "Redo", "Do again the last edit taken back.", "redo", "Ctrl+Y"},
    {"Drawing", "Point",
     "Draw a point by the mouse or keyboard(x,y,z),Use the panel <point> to specify the "
     "nature,symbol,size,name,code,comment.",
     "point", "No"},
    {"Drawing", "Line", "Draw a line by the mouse or keyboard(x,y,z).", "line", "No"},
    {"Drawing", "Polyline", "Draw a polyline by the mouse or keyboard(x,y,z or distance).", "polyline", "No"},
    {"Drawing", "Polygon", "Draw a polygon by the mouse or keyboard(x,y,z or distance).", "polygon", "No"},
    {"Drawing", "Rectangle by 2 points", "Draw a rectangle by the mouse or keyboard(x,y,z or width,height).",
     "rectangle2", "No"},
    {"Drawing", "Rectangle by 3 points", "Draw a rectangle by the mouse or keyboard(x,y,z or distance).",
     "rectangle3", "No"},
    {"Drawing", "Circle", "Draw a circle by the mouse or keyboard(x,y,z and radius).", "circle", "No"},
    {"Drawing", "Text", "Draw a text by the mouse.", "text", "No"},
    {"Modify", "Delete", "Delete selected entities.", "delete", "Del"},
    {"Modify", "Restor", "Restor deleted entities.", "restor", "Ctrl+Z"},
    {"Modify", "Move", "Move selected entities.", "move", "No"},
    {"Modify", "Scale", "Scale selected entities.", "scale", "No"},
    {"Modify", "Rotate", "Rotate selected entities.", "rotate", "No"},
    {"Modify", "Explode", "Explode selected entities.", "explode", "No"},
    {"Information", "Info", "Show the project information.", "info", "No"},
    {"Information", "Position", "Get the position of a point by the mouse.", "position", "No"},
    {"Information", "Distance", "Get the distance between 02 points by the mouse.", "distance", "No"},
    {"Information", "Area", "Get the area by points, by the mouse.", "area", "No"},
    {"", "Import", "Import the data from many formats.", "import", "No"},
    {"", "Export", "Export the drawing to many formats.", "export", "No"},
    {"Zoom", "Pan", "Pan the drawing by the mouse.", "pan", "No"},
    {"Zoom", "Zoom in", "Zoom in the drawing by the mouse.", "zoomin", "No"},
    {"Zoom", "Zoom out", "Zoom out the drawing by the mouse.", "zoomout", "No"},
    {"Zoom", "Zoom by window", "Zoom the drawing by window.", "zoomwindow", "No"},
    {"Zoom", "Zoom extended", "Zoom extended.", "zoomextended", "No"},
    {"", "Print", "Show the printing window .", "print", "Ctrl+P"},
};

// One element is one line of the help text. Neighbouring literals without a comma join, as in the
// long line ending in "linux.", so a forgotten comma would merge two lines.
const std::vector<std::string> kIntroduction = {
    "Introduction:",
    "Tavorin is a 2D CAD software for the land surveying and civil engineering. It runs on windows xp/7/8 and "
    "linux.",
    "Tavorin has a simple graphical interface to ensure the speed,simplicity and the efficiency.",
    "Tavorin supports many standard formats like : ",
    "Ascii file (txt/csv).",
    "Autodesk dxf (ascii R12).",
    "Leica (gsi 8/16).",
    "Sokkia (sdr33).",
    "Topcon (fc4/gts7/xml/landxml).",
    "Google (kml)...",
};

const std::vector<std::string> kFeatures = {
    "Features:",
    "Drawing commands : point,line,polyline,polygon,rectangle by 2 points,rectangle by 3 points,circle,text.",
    "Modification commands : delete,restor,move,scale,rotate,explode.",
    "Information commands : position,distance,area.",
    "Labeling command : point,line,polygon,circle.",
    "Import command : csv,txt,dxf,sokkia,leica,topcon.",
    "Export command : csv,txt,dxf12,sokkia,leica,topcon,svg,kml,image.",
    "Editing commands : copy,paste,undo,select,selectall.",
    "Zoom commands : pan,in,out,extended,by window",
    "Snaping : point,middle line,end line,center,intersection",
    "Others : layers manager,printing,properties window,bookmarks,ortho mode,mode selection,load script,autosave "
    "by time.",
};

const std::string kIndent(16, ' ');

// Lays out one topic as heading, description, syntax and shortcut. For "Undo" the heading is
// "Commands / Edit / Undo :", and the syntax part lists undo, UNDO, u and U, one a line; for
// "Layer", without a group, it is "Commands / Layer :".
std::vector<std::string> CommandLines(const CommandTopic& topic) {
  // The heading names the group Zoom "Zomm", as the help has always shown it.
  std::string heading = "Commands / ";
  if (*topic.Group) heading += std::string(topic.Group) == "Zoom" ? "Zomm / " : std::string(topic.Group) + " / ";
  heading += topic.Caption;
  heading += " :";
  std::vector<std::string> lines = {heading, "Description :", topic.Description, "Syntax :"};
  // An unknown command is tolerated: the "Syntax :" line then has no names below it. The inner
  // test skips the unused places of the alias array.
  if (const CommandRow* row = FindCommand(topic.Command))
    for (const char* alias : row->Aliases)
      if (alias) lines.push_back(kIndent + alias);
  lines.push_back("Shortcut :");
  lines.push_back(kIndent + topic.Shortcut);
  return lines;
}

std::vector<HelpNode> BuildTree() {
  std::vector<HelpNode> nodes;
  nodes.push_back({"Introduction", -1, "", kIntroduction});
  nodes.push_back({"Features", -1, "", kFeatures});
  nodes.push_back({"Commands", -1, "", {}});
  // The index of the "Commands" node pushed just above, after "Introduction" (0) and "Features"
  // (1). Another root placed before it needs this number changed too.
  const int commands = 2;
  int group = commands;
  std::string groupName;
  for (const CommandTopic& topic : kCommandTopics) {
    // A node is made only where the group changes. "File" becomes node 3 and its six topics nodes
    // 4 to 9; "Layer" has an empty group and becomes node 10 under node 2; then "Edit" opens node
    // 11.
    if (groupName != topic.Group) {
      groupName = topic.Group;
      if (groupName.empty()) {
        group = commands;
      } else {
        nodes.push_back({groupName, commands, "", {}});
        // Taken after the push, so it is the index of the group node itself, the parent of the
        // topics that follow.
        group = static_cast<int>(nodes.size()) - 1;
      }
    }
    nodes.push_back({topic.Caption, group, topic.Command, CommandLines(topic)});
  }
  return nodes;
}

}  // namespace

// Built on first use and never changed after, so the reference and the node indices hold for the
// rest of the run.
const std::vector<HelpNode>& HelpTree() {
  static const std::vector<HelpNode> tree = BuildTree();
  return tree;
}

std::string AboutText() {
  return "Tavorin\n"
         "A 2D CAD program for land surveying and civil engineering drawings.\n"
         "Draws points, lines, polylines, polygons, rectangles, circles and texts in survey coordinates, "
         "measures and labels them, and exchanges them with survey instruments and other CAD programs.";
}

void QuickHelp::Click(int index) {
  const std::vector<HelpNode>& tree = HelpTree();
  // The range is checked while the index is still signed; -1 cast to size_t would become a huge
  // position.
  if (index < 0 || index >= static_cast<int>(tree.size())) return;
  // "Commands" and the group nodes carry no lines, which is how a click on them keeps the text
  // already shown.
  if (tree[static_cast<std::size_t>(index)].Lines.empty()) return;
  shown_ = tree[static_cast<std::size_t>(index)].Lines;
}

}  // namespace tavorin
