/*
 * Helpers for prepared pages: reading a primitive's name whatever its kind, gathering the
 * primitives of one kind and name, and bringing images to the one pixel format a report keeps.
 */
#include "report/prepared_report.h"

namespace qv::report {

const std::string& PrimitiveName(const TPrimitive& Primitive) {
    return std::visit([](const auto& p) -> const std::string& { return p.Name; }, Primitive);
}

namespace {

// The result keeps the order of Primitives, which is drawing order; a page without matches gives
// an empty list.
template <typename T>
std::vector<const T*> Named(const std::vector<TPrimitive>& Primitives, const std::string& Name) {
    std::vector<const T*> found;
    for (const TPrimitive& p : Primitives) {
        if (const T* t = std::get_if<T>(&p); t != nullptr && t->Name == Name) {
            found.push_back(t);
        }
    }
    return found;
}

}  // namespace

std::vector<const TTextPrimitive*> TPreparedPage::TextsNamed(const std::string& Name) const {
    return Named<TTextPrimitive>(Primitives, Name);
}

std::vector<const TImagePrimitive*> TPreparedPage::ImagesNamed(const std::string& Name) const {
    return Named<TImagePrimitive>(Primitives, Name);
}

QImage NormalizedImage(const QImage& Image) {
    if (Image.isNull() || Image.format() == QImage::Format_ARGB32) {
        return Image;
    }
    return Image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace qv::report
