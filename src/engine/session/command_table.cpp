/*
 * Holds the vocabulary of the command line as one constant table and looks up typed text in it.
 * FindCommand walks the rows and their spellings and returns a pointer into the table, from which
 * the caller reads the prompt, the busy effect and the repeat flag; AllCommands gives a view of
 * the same rows. Nothing is built or changed at run time, so these pointers and views stay valid
 * while the program runs.
 */
#include "engine/session/command_table.h"

#include <iterator>

namespace tavorin {

namespace {

constexpr BusyEffect No = BusyEffect::SetNo;
constexpr BusyEffect Yes = BusyEffect::SetYes;
// Leaves the busy flag as it stood before the command, unlike No, which forces a value.
constexpr BusyEffect Keep = BusyEffect::Unchanged;

// Spellings left out of a row become nullptr; "undo" fills all four places and so has no nullptr
// at its end. The busy effect and the repeat flag are independent: scale sets busy without being
// repeatable, while text is repeatable but leaves the flag alone.
const CommandRow kCommands[] = {
    {"new", {"new", "NEW"}, "new : ", No, false},
    {"open", {"open", "OPEN"}, "open : ", No, false},
    {"save", {"save", "SAVE"}, "save : ", No, false},
    {"saveas", {"saveas", "SAVEAS"}, "saveas : ", No, false},
    {"import", {"import", "IMPORT"}, "import : ", No, false},
    {"export", {"export", "EXPORT"}, "export : ", No, false},
    {"print", {"print", "PRINT"}, "print : ", No, false},
    {"info", {"info", "INFO"}, "info : show information", No, false},
    {"quit", {"quit", "QUIT", "q", "Q"}, "quit : close tavorin", No, false},
    {"load", {"load", "LOAD"}, "load : ", No, false},
    {"layer", {"layer", "LAYER"}, "layer : ", No, false},
    {"position", {"position", "POSITION", "pos", "POS"}, "position : ", No, false},
    {"distance", {"distance", "DISTANCE", "di", "DI"}, "distance : ", No, false},
    {"area", {"area", "AREA"}, "area : ", No, false},
    {"point", {"point", "POINT", "p", "P"}, "point : specify a point", Yes, true},
    {"line", {"line", "LINE", "l", "L"}, "line : specify a point or a distance", Yes, true},
    {"polyline", {"polyline", "POLYLINE", "pl", "PL"}, "polyline : specify a point or a distance", Yes, true},
    {"polygon", {"polygon", "POLYGON", "py", "PY"}, "polygon : specify a point or a distance", Yes, true},
    {"rectangle2", {"rectangle2", "RECTANGLE2", "r2", "R2"}, "rectangle2 : specify a point", Yes, true},
    {"rectangle3", {"rectangle3", "RECTANGLE3", "r3", "R3"}, "rectangle3 : specify a point or a distance", Yes, true},
    {"circle", {"circle", "CIRCLE", "c", "C"}, "circle : specify a point or a radius", Yes, true},
    {"text", {"text", "TEXT", "t", "T"}, "text : ", Keep, true},
    {"scale", {"scale", "SCALE"}, "scale : specify a reference point", Yes, false},
    {"rotate", {"rotate", "ROTATE"}, "rotate : specify a reference point", Yes, false},
    {"move", {"move", "MOVE"}, "move : move selected entities", Keep, false},
    {"copy", {"copy", "COPY"}, "copy : ", Keep, false},  // the prompt is made by the copy itself
    {"paste", {"paste", "PASTE"}, "paste : ", Keep, false},
    {"delete", {"delete", "DELETE", "del", "DEL"}, "delete : delete selected entities", Keep, false},
    {"restor", {"restor", "RESTOR", "res", "RES"}, "restor : restor deleted entities", Keep, false},
    {"explode", {"explode", "EXPLODE"}, "explode : explode selected entities", Keep, false},
    {"undo", {"undo", "UNDO", "u", "U"}, "undo : ", Keep, false},
    {"redo", {"redo", "REDO"}, "redo : ", Keep, false},
    {"select", {"select", "SELECT", "s", "S"}, "select : select an entity", Keep, false},
    {"selectall", {"selectall", "SELECTALL", "sa", "SA"}, "selectall : ", Keep, false},
    {"deselect", {"deselect", "DESELECT", "des", "DES"}, "deselect : deselect all entities", Keep, false},
    {"pan", {"pan", "PAN"}, "pan :", Keep, false},
    {"zoomin", {"zoomin", "ZOOMIN", "zin", "ZIN"}, "zoomin :", Keep, false},
    {"zoomout", {"zoomout", "ZOOMOUT", "zout", "ZOUT"}, "zoomout :", Keep, false},
    {"zoomwindow", {"zoomwindow", "ZOOMWINDOW", "zwin", "ZWIN"}, "zoomwindow :", Keep, false},
    {"zoomextended", {"zoomextended", "ZOOMEXTENDED", "zext", "ZEXT"}, "zoomextended :", Keep, false},
};

}  // namespace

const CommandRow* FindCommand(std::string_view typed) {
  // The first match wins, so a spelling given to two rows would reach only the upper one. Case is
  // not folded: "undo" and "UNDO" are found, "Undo" is not. The null test must precede the
  // comparison, because a string_view cannot be made from a null pointer.
  for (const CommandRow& row : kCommands)
    for (const char* alias : row.Aliases)
      if (alias && typed == alias) return &row;
  return nullptr;
}

// The span takes its length from the array, so a new row is included without a count to update.
std::span<const CommandRow> AllCommands() { return kCommands; }

}  // namespace tavorin
