/*
 * Turns icon names into SVG documents and rendered icons. A compile-time table pairs a name with
 * the inner elements of a drawing; FindSource looks the name up, SvgDocument wraps the elements in
 * a common root and group, and RenderIcon paints the result into pixmaps of several sizes. IconFor
 * adds a cache owned by the application object, so a name is rendered at its first request and
 * copied from the cache afterwards. IconSvg and IconNames read the table directly and work without
 * an application object. Unknown names give empty results, not errors.
 */
#include "ui/app/icons.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>

namespace tavorin {
namespace {

// Every icon is the body of a 24 x 24 SVG drawing. The tool bars are medium grey,
// so the drawings use dark strokes (set once on the enclosing group) and white or
// light fills; colour is kept for the few places where it carries meaning.
struct IconSource {
  // The key callers ask for, which is also the key of the rendered icon in the cache. It must be
  // unique: FindSource stops at the first match, so a second entry with the same name could not be
  // reached.
  const char* name;
  // Inner SVG elements without a root element. What an element leaves out it inherits from the
  // group in SvgDocument, so a shape with no fill attribute of its own is drawn as an outline.
  const char* body;
};

// clang-format off
constexpr std::array kIconSources{
  // Files.
  IconSource{"new", R"(
    <path d="M5.5 2.5h9l4 4v15h-13z" fill="#ffffff"/>
    <path d="M14.5 2.5v4h4"/>)"},
  IconSource{"open", R"(
    <path d="M2.5 19.5v-15h6l2 2h8v4H5.5z" fill="#d9a930"/>
    <path d="M2.5 19.5l3-9h16l-3 9z" fill="#f7d774"/>)"},
  IconSource{"save", R"(
    <path d="M3.5 3.5h14l3 3v14h-17z" fill="#4a78c2"/>
    <path d="M7.5 3.5v5h8v-5" fill="#e6e6e6"/>
    <path d="M13 5v2" stroke-width="1.5"/>
    <path d="M6.5 20.5v-8h11v8" fill="#ffffff"/>)"},
  IconSource{"saveas", R"(
    <path d="M2.5 2.5h12l3 3v12h-15z" fill="#4a78c2"/>
    <path d="M6 2.5v4.5h7v-4.5" fill="#e6e6e6"/>
    <path d="M5.5 17.5v-6.5h9v6.5" fill="#ffffff"/>
    <path d="M20 10l2.5 2.5-8.5 8.5-3.5 1 1-3.5z" fill="#f4c430"/>)"},
  IconSource{"print", R"(
    <path d="M6.5 9.5v-6h11v6" fill="#ffffff"/>
    <rect x="2.5" y="9.5" width="19" height="8" rx="1.5" fill="#cfcfcf"/>
    <path d="M6.5 14.5h11v7h-11z" fill="#ffffff"/>
    <path d="M9 17h6M9 19.3h4" stroke-width="1.25"/>
    <circle cx="18.5" cy="12.3" r="1" fill="#1a1a1a" stroke="none"/>)"},
  IconSource{"import", R"(
    <path d="M3.5 13.5v6a1 1 0 0 0 1 1h15a1 1 0 0 0 1-1v-6"/>
    <path d="M12 2.5v12M7.5 10l4.5 4.5 4.5-4.5" stroke-width="2.25"/>)"},
  IconSource{"export", R"(
    <path d="M3.5 13.5v6a1 1 0 0 0 1 1h15a1 1 0 0 0 1-1v-6"/>
    <path d="M12 15.5V3.5M7.5 8L12 3.5 16.5 8" stroke-width="2.25"/>)"},
  IconSource{"loadscript", R"(
    <path d="M4.5 2.5h10l4 4v15h-14z" fill="#ffffff"/>
    <path d="M14.5 2.5v4h4"/>
    <path d="M9 10v8l6.5-4z" fill="#2f9e44"/>)"},

  // Editing.
  IconSource{"copy", R"(
    <rect x="3.5" y="2.5" width="11" height="14" rx="1" fill="#ffffff"/>
    <rect x="9.5" y="7.5" width="11" height="14" rx="1" fill="#ffffff"/>
    <path d="M12.5 11.5h5M12.5 14.5h5M12.5 17.5h3" stroke-width="1.25"/>)"},
  IconSource{"paste", R"(
    <rect x="4.5" y="4" width="15" height="18" rx="1.5" fill="#c8965a"/>
    <rect x="7.5" y="8" width="9" height="11" fill="#ffffff" stroke-width="1.25"/>
    <rect x="8.5" y="2.5" width="7" height="3.5" rx="1" fill="#e6e6e6"/>)"},
  IconSource{"undo", R"(
    <path d="M9 13.5L4 8.5l5-5M4 8.5h10.5a5.5 5.5 0 0 1 0 11H10" stroke-width="2.25"/>)"},
  IconSource{"redo", R"(
    <path d="M15 13.5l5-5-5-5M20 8.5H9.5a5.5 5.5 0 0 0 0 11H14" stroke-width="2.25"/>)"},
  IconSource{"delete", R"(
    <path d="M6 6l12 12M18 6L6 18" stroke-width="5"/>
    <path d="M6 6l12 12M18 6L6 18" stroke="#e03131" stroke-width="2.5"/>)"},
  IconSource{"restore", R"(
    <path d="M5 12l1 9.5h8l1-9.5z" fill="#ffffff"/>
    <path d="M3.5 12h13"/>
    <path d="M8.5 14.5v4.5M11.5 14.5v4.5" stroke-width="1.25"/>
    <path d="M10 9.5V8a4.5 4.5 0 0 1 4.5-4.5h6M17.5 1l3 2.5-3 2.5" stroke-width="2"/>)"},

  // Selection.
  IconSource{"select", R"(
    <path d="M6 2.5v16l4-3.8 2.8 6.3 2.6-1.2-2.8-6.1 5.6-.2z" fill="#ffffff"/>)"},
  IconSource{"selectall", R"(
    <rect x="2.5" y="2.5" width="15" height="15" stroke-dasharray="2.5 2.2" stroke-width="1.5"/>
    <path d="M10.5 8.5v12.5l3-2.8 2.1 4.6 2.2-1-2.1-4.5 4.2-.2z" fill="#ffffff"/>)"},
  IconSource{"selectpoints", R"(
    <rect x="2.5" y="2.5" width="19" height="19" stroke-dasharray="2.5 2.2" stroke-width="1.5"/>
    <circle cx="8" cy="15.5" r="2" fill="#1a1a1a"/>
    <circle cx="12" cy="8" r="2" fill="#1a1a1a"/>
    <circle cx="16" cy="15" r="2" fill="#1a1a1a"/>)"},
  IconSource{"selectlines", R"(
    <rect x="2.5" y="2.5" width="19" height="19" stroke-dasharray="2.5 2.2" stroke-width="1.5"/>
    <path d="M7.5 16.5l9-9"/>
    <circle cx="7" cy="17" r="1.9" fill="#ffffff"/>
    <circle cx="17" cy="7" r="1.9" fill="#ffffff"/>)"},
  IconSource{"selectpolygons", R"(
    <rect x="2.5" y="2.5" width="19" height="19" stroke-dasharray="2.5 2.2" stroke-width="1.5"/>
    <path d="M12 6.5l5.7 4.2-2.2 6.8h-7l-2.2-6.8z" fill="#ffffff"/>)"},
  IconSource{"selectcircles", R"(
    <rect x="2.5" y="2.5" width="19" height="19" stroke-dasharray="2.5 2.2" stroke-width="1.5"/>
    <circle cx="12" cy="12" r="5.5" fill="#ffffff"/>
    <circle cx="12" cy="12" r="1.3" fill="#1a1a1a" stroke="none"/>)"},
  IconSource{"selecttexts", R"(
    <rect x="2.5" y="2.5" width="19" height="19" stroke-dasharray="2.5 2.2" stroke-width="1.5"/>
    <path d="M8 17.5L12 6.5l4 11M9.5 13.5h5" stroke-width="2"/>)"},
  IconSource{"deselect", R"(
    <rect x="2.5" y="2.5" width="19" height="19" stroke-dasharray="2.5 2.2" stroke-width="1.5"/>
    <path d="M6 18L18 6" stroke-width="4.5"/>
    <path d="M6 18L18 6" stroke="#e03131" stroke-width="2.25"/>)"},

  // Modifying.
  IconSource{"move", R"(
    <path d="M12 3v18M3 12h18M9 6l3-3 3 3M9 18l3 3 3-3M6 9l-3 3 3 3M18 9l3 3-3 3" stroke-width="2"/>)"},
  IconSource{"scale", R"(
    <rect x="2.5" y="2.5" width="19" height="19" stroke-dasharray="2.5 2.2" stroke-width="1.5"/>
    <rect x="2.5" y="13.5" width="8" height="8" fill="#ffffff"/>
    <path d="M10.5 13.5L18 6M13 6h5v5" stroke-width="2"/>)"},
  IconSource{"rotate", R"(
    <path d="M4.5 12A7.5 7.5 0 1 1 12 19.5" stroke-width="2"/>
    <path d="M12.5 16.2l-4.3 3.3 4.3 3.3z" fill="#1a1a1a" stroke-width="1"/>
    <circle cx="12" cy="12" r="1.8" fill="#1a1a1a" stroke="none"/>)"},
  IconSource{"explode", R"(
    <path d="M14.6 4.4l4.3 3.1M20.5 12.5l-1.6 5M14.6 20.6H9.4M5.1 17.5l-1.6-5M5.1 7.5l4.3-3.1" stroke-width="2.25"/>
    <path d="M12 10V8M14.4 11.7l1.9-.6M13.5 14.5l1.2 1.6M10.5 14.5l-1.2 1.6M9.6 11.7l-1.9-.6" stroke-width="1.5"/>)"},

  // Drawing.
  IconSource{"point", R"(
    <path d="M12 3.5v17M3.5 12h17"/>
    <circle cx="12" cy="12" r="3" fill="#1a1a1a" stroke="none"/>)"},
  IconSource{"line", R"(
    <path d="M5 19L19 5"/>
    <circle cx="5" cy="19" r="2.3" fill="#ffffff"/>
    <circle cx="19" cy="5" r="2.3" fill="#ffffff"/>)"},
  IconSource{"polyline", R"(
    <path d="M3.5 18l5-11 6 9 6-11"/>
    <circle cx="3.5" cy="18" r="1.9" fill="#ffffff"/>
    <circle cx="8.5" cy="7" r="1.9" fill="#ffffff"/>
    <circle cx="14.5" cy="16" r="1.9" fill="#ffffff"/>
    <circle cx="20.5" cy="5" r="1.9" fill="#ffffff"/>)"},
  IconSource{"polygon", R"(
    <path d="M12 3l8.8 6.4-3.4 10.4H6.6L3.2 9.4z" fill="#ffffff"/>)"},
  IconSource{"rectangle2", R"(
    <rect x="3.5" y="6.5" width="17" height="11"/>
    <circle cx="3.5" cy="17.5" r="2.2" fill="#ffffff"/>
    <circle cx="20.5" cy="6.5" r="2.2" fill="#ffffff"/>)"},
  IconSource{"rectangle3", R"(
    <path d="M4.5 12.5l7-7 8 8-7 7z"/>
    <circle cx="4.5" cy="12.5" r="2.2" fill="#ffffff"/>
    <circle cx="11.5" cy="5.5" r="2.2" fill="#ffffff"/>
    <circle cx="19.5" cy="13.5" r="2.2" fill="#ffffff"/>)"},
  IconSource{"circle", R"(
    <circle cx="12" cy="12" r="8.5"/>
    <circle cx="12" cy="12" r="1.8" fill="#1a1a1a" stroke="none"/>)"},
  IconSource{"text", R"(
    <path d="M5.5 20.5L12 3.5l6.5 17M8 14h8" stroke-width="2.5"/>)"},

  // View.
  IconSource{"pan", R"(
    <path d="M8 13V6.5a1.5 1.5 0 0 1 3 0V12V4.5a1.5 1.5 0 0 1 3 0V12V5.5a1.5 1.5 0 0 1 3 0v7v-4a1.5 1.5 0 0 1 3 0V15c0 3.6-2.6 6.5-6 6.5h-1.5c-2.2 0-3.6-.9-4.8-2.6L3.6 14.6a1.5 1.5 0 0 1 2.3-1.9L8 15z" fill="#ffffff" stroke-width="1.5"/>)"},
  IconSource{"zoomin", R"(
    <circle cx="10" cy="10" r="6.5" fill="#ffffff"/>
    <path d="M15 15l6 6" stroke-width="3"/>
    <path d="M7 10h6M10 7v6"/>)"},
  IconSource{"zoomout", R"(
    <circle cx="10" cy="10" r="6.5" fill="#ffffff"/>
    <path d="M15 15l6 6" stroke-width="3"/>
    <path d="M7 10h6"/>)"},
  IconSource{"zoomwindow", R"(
    <rect x="2.5" y="2.5" width="13" height="11" stroke-dasharray="2.2 2" stroke-width="1.5"/>
    <circle cx="14" cy="13.5" r="4.5" fill="#ffffff"/>
    <path d="M17.5 17l4 4" stroke-width="3"/>)"},
  IconSource{"zoomextended", R"(
    <path d="M2.5 7V2.5H7M17 2.5h4.5V7M21.5 17v4.5H17M7 21.5H2.5V17"/>
    <circle cx="11" cy="11" r="4.5" fill="#ffffff"/>
    <path d="M14.3 14.3l3.7 3.7" stroke-width="2.75"/>)"},

  // Measuring and information.
  IconSource{"info", R"(
    <circle cx="12" cy="12" r="9.5" fill="#2b6cc4"/>
    <path d="M12 11v6.5" stroke="#ffffff" stroke-width="2.5"/>
    <circle cx="12" cy="7.3" r="1.5" fill="#ffffff" stroke="none"/>)"},
  IconSource{"position", R"(
    <path d="M3.5 3v17.5H21"/>
    <path d="M3.5 9H10M15 14v6.5" stroke-width="1.25" stroke-dasharray="1.5 2"/>
    <circle cx="15" cy="9" r="3.5" fill="#ffffff"/>
    <path d="M15 3.5v2M15 12.5v1M9.5 9h2M18.5 9h2"/>
    <circle cx="15" cy="9" r=".9" fill="#1a1a1a" stroke="none"/>)"},
  IconSource{"distance", R"(
    <path d="M4.5 7v8.5M19.5 7v8.5" stroke-width="1.25"/>
    <path d="M4.5 10.5h15M7.5 8L4.5 10.5 7.5 13M16.5 8l3 2.5-3 2.5"/>
    <circle cx="4.5" cy="17.5" r="2" fill="#ffffff"/>
    <circle cx="19.5" cy="17.5" r="2" fill="#ffffff"/>)"},
  IconSource{"area", R"(
    <path d="M3.5 18L6 6l9-2.5 5.5 6.5-4.5 10.5z" fill="#ffffff" stroke="none"/>
    <path d="M4.9 11.1l6.6-6.6M3.9 16.1L15.7 4.3M5.6 18.4L17.5 6.5M8.9 19.1l10.5-10.5M12.2 19.8l7.2-7.2" stroke-width="1.1"/>
    <path d="M3.5 18L6 6l9-2.5 5.5 6.5-4.5 10.5z"/>)"},
  IconSource{"layers", R"(
    <path d="M12 11l9.5 5-9.5 5-9.5-5z" fill="#8fb3e8"/>
    <path d="M12 7l9.5 5-9.5 5-9.5-5z" fill="#f0c070"/>
    <path d="M12 3l9.5 5-9.5 5-9.5-5z" fill="#ffffff"/>)"},
  IconSource{"propertiesdefault", R"(
    <path d="M3 21l.7-3.6 6.8-6.8 2.9 2.9-6.8 6.8z" fill="#f4c430"/>
    <path d="M4 17.6l2.4 2.4" stroke-width="1.25"/>
    <path d="M20.5 8A5 5 0 1 0 15.5 13" stroke-width="2"/>
    <path d="M15 9.8l3.3 3.2-3.3 3.2z" fill="#1a1a1a" stroke-width="1"/>)"},
  IconSource{"ortho", R"(
    <path d="M6 3.5V18h14.5M3.5 6L6 3.5 8.5 6M18 15.5l2.5 2.5-2.5 2.5" stroke-width="2"/>
    <path d="M6 13.5h4.5V18" stroke-width="1.25"/>)"},

  // The layers manager's list: each switch of a layer as an off and an on picture.
  IconSource{"layer-visible", R"(
    <path d="M2 12s3.5-6.5 10-6.5S22 12 22 12s-3.5 6.5-10 6.5S2 12 2 12z" fill="#ffffff"/>
    <circle cx="12" cy="12" r="3.5" fill="#1c7ed6"/>)"},
  IconSource{"layer-masked", R"(
    <path d="M2 12s3.5-6.5 10-6.5S22 12 22 12s-3.5 6.5-10 6.5S2 12 2 12z" fill="#d0d0d0"/>
    <path d="M4 20L20 4" stroke="#e03131" stroke-width="2.5"/>)"},
  IconSource{"layer-notselected", R"(
    <rect x="4.5" y="4.5" width="15" height="15" rx="2" fill="#ffffff"/>)"},
  IconSource{"layer-selected", R"(
    <rect x="4.5" y="4.5" width="15" height="15" rx="2" fill="#1c7ed6"/>
    <path d="M8 12.5l3 3 5.5-6.5" stroke="#ffffff" stroke-width="2.25"/>)"},
  IconSource{"layer-printable", R"(
    <path d="M6.5 9.5v-6h11v6" fill="#ffffff"/>
    <rect x="2.5" y="9.5" width="19" height="8" rx="1.5" fill="#cfcfcf"/>
    <path d="M6.5 14.5h11v7h-11z" fill="#ffffff"/>)"},
  IconSource{"layer-notprintable", R"(
    <path d="M6.5 9.5v-6h11v6" fill="#eeeeee"/>
    <rect x="2.5" y="9.5" width="19" height="8" rx="1.5" fill="#e6e6e6"/>
    <path d="M6.5 14.5h11v7h-11z" fill="#eeeeee"/>
    <path d="M3 21L21 3" stroke="#e03131" stroke-width="2.5"/>)"},
  IconSource{"layer-dontusez", R"(
    <path d="M4 5.5h9L4 18.5h9" stroke="#9a9a9a" stroke-width="2.25"/>
    <path d="M16 16.5h5" stroke="#9a9a9a" stroke-width="2"/>)"},
  IconSource{"layer-usez", R"(
    <path d="M4 5.5h9L4 18.5h9" stroke-width="2.25"/>
    <path d="M18.5 21V8.5M15.5 11.5l3-3 3 3" stroke="#2f9e44" stroke-width="2"/>)"},

  // Help and settings.
  IconSource{"help", R"(
    <circle cx="12" cy="12" r="9.5" fill="#ffffff"/>
    <path d="M9.2 9.3a2.9 2.9 0 1 1 4 2.7c-.8.4-1.2 1-1.2 1.8v.7" stroke-width="2.25"/>
    <circle cx="12" cy="17.3" r="1.4" fill="#1a1a1a" stroke="none"/>)"},
  IconSource{"palette", R"(
    <rect x="3" y="3" width="8" height="8" rx="1" fill="#e03131"/>
    <rect x="13" y="3" width="8" height="8" rx="1" fill="#2f9e44"/>
    <rect x="3" y="13" width="8" height="8" rx="1" fill="#1c7ed6"/>
    <rect x="13" y="13" width="8" height="8" rx="1" fill="#fcc419"/>)"},
};
// clang-format on

constexpr std::array kLogicalSizes{16, 24, 32, 48};
// Combined with the four logical sizes this gives eight pixmaps per icon: 16, 24, 32 and 48 pixels
// at ratio 1, and 32, 48, 64 and 96 pixels at ratio 2.
constexpr std::array kPixelRatios{1.0, 2.0};

// Builds a complete document around one body. The body is inserted unchanged, so it has to be
// well-formed on its own and use coordinates from 0 to 24 to stay inside the view box.
QByteArray SvgDocument(const char* body) {
  // The group sets the default look: no fill, dark strokes 1.75 units wide, round caps and joins.
  // An element overrides a default with its own attribute, as the filled dots do with
  // stroke="none".
  QByteArray svg(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
      R"(<g fill="none" stroke="#1a1a1a" stroke-width="1.75" stroke-linecap="round" stroke-linejoin="round">)");
  svg += body;
  // Closes the group and the root opened in the header string above; the two strings must be
  // changed together or the renderer gets a broken document.
  svg += "</g></svg>";
  return svg;
}

// Scans the table from the start for an exact, case-sensitive match. The returned pointer refers
// to the constant table itself, so it stays valid for the whole run and must not be deleted.
const IconSource* FindSource(const QString& name) {
  for (const IconSource& source : kIconSources) {
    // QLatin1String wraps the literal without allocating a QString for each entry tried. It reads
    // bytes as Latin-1, so names in the table should stay plain ASCII.
    if (name == QLatin1String(source.name)) return &source;
  }
  // Null is the signal for an unknown name, which IconFor and IconSvg test before they use the
  // pointer.
  return nullptr;
}

// Parses the drawing once and paints it eight times from the vectors, so no size is a scaled copy
// of another and thin strokes stay crisp.
QIcon RenderIcon(const IconSource& source) {
  QSvgRenderer renderer(SvgDocument(source.body));
  // A document the renderer cannot parse gives a null icon. IconCache::Get stores that result like
  // any other, so the parse is not tried again for the name.
  if (!renderer.isValid()) return {};
  QIcon icon;
  for (const double ratio : kPixelRatios) {
    for (const int size : kLogicalSizes) {
      // The real edge length of the pixmap: logical size 24 at ratio 2.0 gives 48 pixels.
      const int pixels = static_cast<int>(size * ratio);
      QPixmap pixmap(pixels, pixels);
      // A new pixmap has undefined contents. The drawings cover only part of the square, so the
      // rest has to be cleared to transparent before painting.
      pixmap.fill(Qt::transparent);
      {
        // The inner block ends the painter's life before the pixmap is changed and handed to the
        // icon; a pixmap should not be altered or copied while a painter is active on it.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Stretches the 24-unit view box over the full pixmap, for example by a factor of 2 for 48
        // pixels. The rectangle is in real pixels, because the pixmap's ratio is still 1 at this
        // point.
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
      }
      // Set after painting on purpose. With ratio 2 already in force the painter would count in
      // logical units, and a rectangle of 48 units would cover 96 pixels of a 48-pixel pixmap,
      // leaving just the top left quarter visible.
      pixmap.setDevicePixelRatio(ratio);
      // The ratio travels with the pixmap, so QIcon can tell the 48-pixel picture meant for
      // logical size 24 from the one meant for size 48.
      icon.addPixmap(pixmap);
    }
  }
  // Returned by value, which is cheap because QIcon shares its data between copies.
  return icon;
}

// Rendered icons by name. The cache is a child of the application object, so it
// lives exactly as long as the pixmaps may be used and needs no static storage.
class IconCache : public QObject {
 public:
  // Passing the parent on hands ownership to it. The object name serves as a label; the lookup in
  // Of goes by type, not by this name.
  explicit IconCache(QObject* parent) : QObject(parent) { setObjectName(kObjectName); }

  // Finds the cache among the application's direct children or creates it on the first call. There
  // is no lock, and pixmaps belong to the GUI thread, so call it from that thread.
  static IconCache& Of(QCoreApplication& app) {
    for (QObject* child : app.children()) {
      // dynamic_cast is used because the class has no Q_OBJECT macro, which qobject_cast would
      // require.
      if (auto* cache = dynamic_cast<IconCache*>(child)) return *cache;
    }
    // Later calls find this object in the loop above, so one application gets one cache, and a new
    // application object starts with an empty one.
    return *new IconCache(&app);  // owned by app
  }

  // Returns the stored icon or renders and stores it. The first request for a name pays for eight
  // paintings, later ones for a hash lookup.
  QIcon Get(const IconSource& source) {
    const QString key = QLatin1String(source.name);
    // constFind neither inserts an empty entry for a missing key nor detaches the shared hash, as
    // operator[] could.
    auto found = icons_.constFind(key);
    if (found != icons_.constEnd()) return *found;
    QIcon icon = RenderIcon(source);
    // A null icon is stored as well, so finding a key says that rendering was tried, not that it
    // gave a picture.
    icons_.insert(key, icon);
    return icon;
  }

 private:
  static constexpr const char* kObjectName = "tavorin-icon-cache";
  // Gains one entry for each distinct name requested; no code here removes entries.
  QHash<QString, QIcon> icons_;
};

}  // namespace

// Checks the name before the application, so an unknown name takes the same path whether or not an
// application object exists.
QIcon IconFor(const QString& name) {
  const IconSource* source = FindSource(name);
  if (source == nullptr) return {};
  // Pixmaps need the GUI application; without one there is nothing to draw on.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // The cast gives null both when there is no application object and when it is a plain
  // QCoreApplication without a GUI. Nothing is cached then, so a later call with a GUI application
  // renders normally.
  if (app == nullptr) return {};
  return IconCache::Of(*app).Get(*source);
}

// Assembles a new document on each call and leaves the cache alone, so it can be used before a
// QGuiApplication exists. A caller that paints often should keep its own renderer.
QByteArray IconSvg(const QString& name) {
  const IconSource* source = FindSource(name);
  return source == nullptr ? QByteArray() : SvgDocument(source->body);
}

// Lists the names in table order, including the layer pictures that are meant for list rows rather
// than for buttons.
QStringList IconNames() {
  QStringList names;
  // Reserves space for the whole table at once. The cast is needed because std::array counts in an
  // unsigned type and Qt in a signed one.
  names.reserve(static_cast<qsizetype>(kIconSources.size()));
  for (const IconSource& source : kIconSources) names.append(QLatin1String(source.name));
  return names;
}

}  // namespace tavorin
