#pragma once

#include <cstdint>
#include <vector>

// A picture that writes itself to a stream of bytes and reads itself from one,
// as the class library's graphics do (the JPEG image in particular).
class TGraphic {
  public:
    virtual ~TGraphic() = default;
    // Appends the picture's file image to Stream; raises on failure, possibly
    // after part of it was written.
    virtual void SaveToStream(std::vector<std::uint8_t>& Stream) const = 0;
    // Replaces the picture with the one in Stream; raises for a damaged one.
    virtual void LoadFromStream(const std::vector<std::uint8_t>& Stream) = 0;
};
