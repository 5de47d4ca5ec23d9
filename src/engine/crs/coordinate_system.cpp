#include "engine/crs/coordinate_system.h"

#include <dlfcn.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tavorin {

namespace {

// PROJ is loaded on the first use of a coordinate system, not when the
// program starts: with the libraries it needs in turn (SQLite, TIFF, curl
// and its TLS stack, some forty in all) it doubled the time every start of
// tavorin and tavorin-cli spent loading libraries, and most runs never use
// it. The functions this file calls are taken from it by name; below, each
// name stands for its pointer, so the calls read as PROJ's own.
// clang-format off
#define TAVORIN_PROJ_FUNCTIONS(X) \
  X(proj_as_wkt) \
  X(proj_context_create) \
  X(proj_context_destroy) \
  X(proj_context_errno) \
  X(proj_context_errno_string) \
  X(proj_create) \
  X(proj_create_crs_to_crs_from_pj) \
  X(proj_crs_get_sub_crs) \
  X(proj_crs_info_list_destroy) \
  X(proj_destroy) \
  X(proj_errno_reset) \
  X(proj_get_crs_info_list_from_database) \
  X(proj_get_crs_list_parameters_create) \
  X(proj_get_crs_list_parameters_destroy) \
  X(proj_get_id_auth_name) \
  X(proj_get_id_code) \
  X(proj_get_name) \
  X(proj_get_source_crs) \
  X(proj_get_type) \
  X(proj_identify) \
  X(proj_int_list_destroy) \
  X(proj_is_crs) \
  X(proj_is_equivalent_to_with_ctx) \
  X(proj_list_destroy) \
  X(proj_list_get) \
  X(proj_list_get_count) \
  X(proj_log_func) \
  X(proj_log_level) \
  X(proj_normalize_for_visualization) \
  X(proj_trans_generic)
// clang-format on

struct ProjLibrary {
#define TAVORIN_PROJ_POINTER(name) decltype(&::name) name = nullptr;
  TAVORIN_PROJ_FUNCTIONS(TAVORIN_PROJ_POINTER)
#undef TAVORIN_PROJ_POINTER
  bool Loaded = false;

  // Loaded once; without the library (or with one lacking a function) no
  // context can be made, which every caller reports as PROJ not starting.
  static const ProjLibrary& Instance() {
    static const ProjLibrary library = [] {
      ProjLibrary l;
      void* handle = ::dlopen(TAVORIN_PROJ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) return l;
      bool all = true;
#define TAVORIN_PROJ_LOOKUP(name)                                                                                      \
  l.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                                                \
  all = all && l.name != nullptr;
      TAVORIN_PROJ_FUNCTIONS(TAVORIN_PROJ_LOOKUP)
#undef TAVORIN_PROJ_LOOKUP
      l.Loaded = all;
      return l;
    }();
    return library;
  }
};

#define TAVORIN_PROJ_NAME(name) (ProjLibrary::Instance().name)
#define proj_as_wkt TAVORIN_PROJ_NAME(proj_as_wkt)
#define proj_context_create TAVORIN_PROJ_NAME(proj_context_create)
#define proj_context_destroy TAVORIN_PROJ_NAME(proj_context_destroy)
#define proj_context_errno TAVORIN_PROJ_NAME(proj_context_errno)
#define proj_context_errno_string TAVORIN_PROJ_NAME(proj_context_errno_string)
#define proj_create TAVORIN_PROJ_NAME(proj_create)
#define proj_create_crs_to_crs_from_pj TAVORIN_PROJ_NAME(proj_create_crs_to_crs_from_pj)
#define proj_crs_get_sub_crs TAVORIN_PROJ_NAME(proj_crs_get_sub_crs)
#define proj_crs_info_list_destroy TAVORIN_PROJ_NAME(proj_crs_info_list_destroy)
#define proj_destroy TAVORIN_PROJ_NAME(proj_destroy)
#define proj_errno_reset TAVORIN_PROJ_NAME(proj_errno_reset)
#define proj_get_crs_info_list_from_database TAVORIN_PROJ_NAME(proj_get_crs_info_list_from_database)
#define proj_get_crs_list_parameters_create TAVORIN_PROJ_NAME(proj_get_crs_list_parameters_create)
#define proj_get_crs_list_parameters_destroy TAVORIN_PROJ_NAME(proj_get_crs_list_parameters_destroy)
#define proj_get_id_auth_name TAVORIN_PROJ_NAME(proj_get_id_auth_name)
#define proj_get_id_code TAVORIN_PROJ_NAME(proj_get_id_code)
#define proj_get_name TAVORIN_PROJ_NAME(proj_get_name)
#define proj_get_source_crs TAVORIN_PROJ_NAME(proj_get_source_crs)
#define proj_get_type TAVORIN_PROJ_NAME(proj_get_type)
#define proj_identify TAVORIN_PROJ_NAME(proj_identify)
#define proj_int_list_destroy TAVORIN_PROJ_NAME(proj_int_list_destroy)
#define proj_is_crs TAVORIN_PROJ_NAME(proj_is_crs)
#define proj_is_equivalent_to_with_ctx TAVORIN_PROJ_NAME(proj_is_equivalent_to_with_ctx)
#define proj_list_destroy TAVORIN_PROJ_NAME(proj_list_destroy)
#define proj_list_get TAVORIN_PROJ_NAME(proj_list_get)
#define proj_list_get_count TAVORIN_PROJ_NAME(proj_list_get_count)
#define proj_log_func TAVORIN_PROJ_NAME(proj_log_func)
#define proj_log_level TAVORIN_PROJ_NAME(proj_log_level)
#define proj_normalize_for_visualization TAVORIN_PROJ_NAME(proj_normalize_for_visualization)
#define proj_trans_generic TAVORIN_PROJ_NAME(proj_trans_generic)

// Owners of PROJ's objects, so every exit path releases them.
struct ContextDeleter {
  void operator()(PJ_CONTEXT* c) const { proj_context_destroy(c); }
};
struct PjDeleter {
  void operator()(PJ* p) const { proj_destroy(p); }
};
using ContextPtr = std::unique_ptr<PJ_CONTEXT, ContextDeleter>;
using PjPtr = std::unique_ptr<PJ, PjDeleter>;

// A context of its own that keeps PROJ's diagnostics off standard error: the
// reasons reach the person through the error texts instead.
ContextPtr NewContext() {
  if (!ProjLibrary::Instance().Loaded) return nullptr;
  ContextPtr context(proj_context_create());
  if (context) proj_log_level(context.get(), PJ_LOG_NONE);
  return context;
}

// PROJ's own words for a failure, which it only logs: collected while a
// definition is read, instead of going to standard error.
struct LoggedErrors {
  std::string Last;
  static void Take(void* data, int level, const char* text) {
    if (level <= PJ_LOG_ERROR && text && *text) static_cast<LoggedErrors*>(data)->Last = text;
  }
};

std::string ErrorText(PJ_CONTEXT* context, std::string_view fallback) {
  const int code = proj_context_errno(context);
  const char* text = code != 0 ? proj_context_errno_string(context, code) : nullptr;
  return text && *text ? std::string(text) : std::string(fallback);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsGeographicType(PJ_TYPE type) {
  return type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS || type == PJ_TYPE_GEOGRAPHIC_CRS;
}

// The horizontal system that decides whether X and Y are degrees: a bound
// system (a PROJ string with +towgs84) is its source, a compound its first part.
bool HorizontalIsGeographic(PJ_CONTEXT* context, const PJ* crs) {
  const PJ_TYPE type = proj_get_type(crs);
  if (IsGeographicType(type)) return true;
  if (type == PJ_TYPE_BOUND_CRS) {
    PjPtr source(proj_get_source_crs(context, crs));
    return source && HorizontalIsGeographic(context, source.get());
  }
  if (type == PJ_TYPE_COMPOUND_CRS) {
    PjPtr horizontal(proj_crs_get_sub_crs(context, crs, 0));
    return horizontal && HorizontalIsGeographic(context, horizontal.get());
  }
  return false;
}

// "EPSG:32633" for a system the database names, directly or by
// identification (a WKT read from a .prj or a PROJ string carries no code):
// a candidate counts only when it is the same system, names aside.
std::string CodeOf(PJ_CONTEXT* context, const PJ* crs) {
  if (const char* authority = proj_get_id_auth_name(crs, 0)) {
    if (const char* code = proj_get_id_code(crs, 0)) return std::string(authority) + ":" + code;
  }
  int* confidence = nullptr;
  PJ_OBJ_LIST* candidates = proj_identify(context, crs, "EPSG", nullptr, &confidence);
  std::string found;
  if (candidates) {
    const int count = proj_list_get_count(candidates);
    for (int i = 0; i < count && found.empty() && confidence && confidence[i] >= 70; ++i) {
      PjPtr candidate(proj_list_get(context, candidates, i));
      if (!candidate) continue;
      const char* code = proj_get_id_code(candidate.get(), 0);
      if (code && proj_is_equivalent_to_with_ctx(context, candidate.get(), crs, PJ_COMP_EQUIVALENT))
        found = std::string("EPSG:") + code;
    }
    proj_list_destroy(candidates);
  }
  proj_int_list_destroy(confidence);
  return found;
}

std::string WktOf(PJ_CONTEXT* context, const PJ* crs, PJ_WKT_TYPE type) {
  const char* const options[] = {"MULTILINE=NO", nullptr};
  const char* wkt = proj_as_wkt(context, crs, type, options);
  return wkt ? std::string(wkt) : std::string();
}

}  // namespace

std::optional<CoordinateSystem> CoordinateSystemFrom(std::string_view definition, std::string* error) {
  std::string text = Trimmed(definition);
  if (text.empty()) {
    SetError(error, "no coordinate system given");
    return std::nullopt;
  }
  if (AllDigits(text)) text = "EPSG:" + text;
  // A PROJ string names a system only with +type=crs; people leave it out.
  if (text.front() == '+' && text.find("+type=crs") == std::string::npos) text += " +type=crs";
  ContextPtr context = NewContext();
  if (!context) {
    SetError(error, "PROJ could not start");
    return std::nullopt;
  }
  LoggedErrors logged;
  proj_log_func(context.get(), &logged, &LoggedErrors::Take);
  proj_log_level(context.get(), PJ_LOG_ERROR);
  PjPtr crs(proj_create(context.get(), text.c_str()));
  proj_log_level(context.get(), PJ_LOG_NONE);
  if (!crs) {
    SetError(error, logged.Last.empty() ? ErrorText(context.get(), "not a coordinate system PROJ knows") : logged.Last);
    return std::nullopt;
  }
  if (!proj_is_crs(crs.get())) {
    SetError(error, "not a coordinate reference system");
    return std::nullopt;
  }
  CoordinateSystem system;
  system.Wkt = WktOf(context.get(), crs.get(), PJ_WKT2_2019);
  if (system.Wkt.empty()) {
    SetError(error, ErrorText(context.get(), "the system has no WKT form"));
    return std::nullopt;
  }
  if (const char* name = proj_get_name(crs.get())) system.Name = name;
  system.Code = CodeOf(context.get(), crs.get());
  system.Geographic = HorizontalIsGeographic(context.get(), crs.get());
  return system;
}

std::string PrjText(const CoordinateSystem& system) {
  ContextPtr context = NewContext();
  if (!context) return system.Wkt;
  PjPtr crs(proj_create(context.get(), system.Wkt.c_str()));
  if (!crs) return system.Wkt;
  // WKT1 is what most GIS programs read from a .prj; it is used only when
  // reading it back gives the same system, so nothing is lost on the way.
  const std::string wkt1 = WktOf(context.get(), crs.get(), PJ_WKT1_GDAL);
  if (!wkt1.empty()) {
    PjPtr back(proj_create(context.get(), wkt1.c_str()));
    if (back && proj_is_equivalent_to_with_ctx(context.get(), crs.get(), back.get(), PJ_COMP_EQUIVALENT)) return wkt1;
  }
  return system.Wkt;
}

namespace {

// The register's 2D systems, read once: PROJ's listing walks its database,
// which is slow enough to notice when the person types.
const std::vector<CoordinateSystemEntry>& RegisterEntries() {
  static std::once_flag once;
  static std::vector<CoordinateSystemEntry> entries;
  std::call_once(once, [] {
    ContextPtr context = NewContext();
    if (!context) return;
    PROJ_CRS_LIST_PARAMETERS* parameters = proj_get_crs_list_parameters_create();
    PJ_TYPE types[] = {PJ_TYPE_PROJECTED_CRS, PJ_TYPE_GEOGRAPHIC_2D_CRS};
    parameters->types = types;
    parameters->typesCount = 2;
    parameters->allow_deprecated = 0;
    int count = 0;
    PROJ_CRS_INFO** list = proj_get_crs_info_list_from_database(context.get(), "EPSG", parameters, &count);
    proj_get_crs_list_parameters_destroy(parameters);
    if (!list) return;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const PROJ_CRS_INFO* info = list[i];
      if (!info || info->deprecated) continue;
      CoordinateSystemEntry entry;
      entry.Code = std::string(info->auth_name) + ":" + info->code;
      entry.Name = info->name ? info->name : "";
      entry.Area = info->area_name ? info->area_name : "";
      entries.push_back(std::move(entry));
    }
    proj_crs_info_list_destroy(list);
  });
  return entries;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(Lower(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(Lower(word));
  return words;
}

}  // namespace

std::vector<CoordinateSystemEntry> SearchCoordinateSystems(std::string_view query, std::size_t limit) {
  std::string text = Trimmed(query);
  if (Lower(text).rfind("epsg:", 0) == 0) text = text.substr(5);
  std::vector<CoordinateSystemEntry> found;
  if (text.empty() || limit == 0) return found;
  const auto& entries = RegisterEntries();
  if (AllDigits(text)) {
    const std::string exact = "EPSG:" + text;
    for (const auto& e : entries)
      if (e.Code == exact) found.push_back(e);
    for (const auto& e : entries) {
      if (found.size() >= limit) break;
      if (e.Code != exact && e.Code.compare(0, exact.size(), exact) == 0) found.push_back(e);
    }
  } else {
    const std::vector<std::string> words = Words(text);
    for (const auto& e : entries) {
      if (found.size() >= limit) break;
      const std::string name = Lower(e.Name);
      if (std::all_of(words.begin(), words.end(),
                      [&](const std::string& w) { return name.find(w) != std::string::npos; }))
        found.push_back(e);
    }
  }
  if (found.size() > limit) found.resize(limit);
  return found;
}

struct GeoTransform::Impl {
  ContextPtr Context;
  PjPtr Operation;
  PJ_DIRECTION Way = PJ_FWD;
};

GeoTransform::GeoTransform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GeoTransform::~GeoTransform() = default;

std::unique_ptr<GeoTransform> GeoTransform::Create(const CoordinateSystem& system, Direction direction,
                                                   std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->Context = NewContext();
  PJ_CONTEXT* context = impl->Context.get();
  if (!context) {
    SetError(error, "PROJ could not start");
    return nullptr;
  }
  PjPtr drawingCrs(proj_create(context, system.Wkt.c_str()));
  if (!drawingCrs) {
    SetError(error, ErrorText(context, "the drawing's coordinate system is not readable"));
    return nullptr;
  }
  PjPtr wgs84(proj_create(context, "EPSG:4326"));
  if (!wgs84) {
    SetError(error, ErrorText(context, "WGS 84 is missing from PROJ's database"));
    return nullptr;
  }
  // One operation from the drawing's system to WGS 84; PROJ picks among the
  // candidate transformations per point by their areas of use, as cs2cs does.
  PjPtr operation(proj_create_crs_to_crs_from_pj(context, drawingCrs.get(), wgs84.get(), nullptr, nullptr));
  if (!operation) {
    SetError(error, ErrorText(context, "no transformation to WGS 84"));
    return nullptr;
  }
  // East and north first on both sides, whatever order the register gives.
  impl->Operation.reset(proj_normalize_for_visualization(context, operation.get()));
  if (!impl->Operation) {
    SetError(error, ErrorText(context, "no transformation to WGS 84"));
    return nullptr;
  }
  impl->Way = direction == Direction::ToWgs84 ? PJ_FWD : PJ_INV;
  return std::unique_ptr<GeoTransform>(new GeoTransform(std::move(impl)));
}

std::size_t GeoTransform::Transform(double* x, double* y, std::size_t n) const {
  if (n == 0) return 0;
  proj_errno_reset(impl_->Operation.get());
  proj_trans_generic(impl_->Operation.get(), impl_->Way, x, sizeof(double), n, y, sizeof(double), n, nullptr, 0, 0,
                     nullptr, 0, 0);
  std::size_t done = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isfinite(x[i]) && std::isfinite(y[i]) && x[i] != HUGE_VAL && y[i] != HUGE_VAL) {
      ++done;
    } else {
      x[i] = y[i] = HUGE_VAL;
    }
  }
  return done;
}

bool GeoTransform::Transform(double& x, double& y) const { return Transform(&x, &y, 1) == 1; }

}  // namespace tavorin
