#pragma once

// A decoder of XPM pictures, the text-array image format in which the program's small icons are
// compiled in and in which plug-ins describe the icons of their panel buttons. It knows no image
// type of its own: a client makes the image and takes the pixels.

// The largest side of a picture: the program's icons measure 8 to 32 pixels, and a header asking
// for more is taken for a damaged or hostile one before anything is allocated.
inline constexpr unsigned int kXPMMaxSide = 1024;
// The longest pixel code, in characters.
inline constexpr unsigned int kXPMMaxCharsPerPixel = 63;

inline constexpr int kXPMNoErr = 0;
inline constexpr int kXPMErr = -1;

class XPMDecoderClient {
public:
    virtual ~XPMDecoderClient() = default;
    // Makes an image of width × height pixels, every pixel transparent; 0 when it could.
    virtual int CreateImage(unsigned int width, unsigned int height) = 0;
    // The colour that stands for transparent pixels in the SetPixel calls that follow.
    virtual void SetMaskColor(unsigned char r, unsigned char g, unsigned char b) = 0;
    // Pixel (x, y), y counted from the top row, x < width and y < height of CreateImage.
    virtual void SetPixel(unsigned int x, unsigned int y, unsigned char r, unsigned char g,
                          unsigned char b) = 0;
};

// One entry of the colour table.
struct TXPMColorMapData {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
};

// Decodes the lines of an XPM picture (the strings of its C array, without quotes) into the
// client: line 0 "width height colours charsPerPixel", then one line per colour ("code c #RRGGBB",
// "#RRRRGGGGBBBB" or "None"; the keys g, g4, m, b, s are read as c), then one line per pixel row.
// The lines are read up to the first null pointer or as far as the header promises, whichever
// comes first. 0 on success; −1 on any failure (nothing is logged), with the rows already passed
// to the client left set. Refused before CreateImage: a side of 0 or above kXPMMaxSide, no
// colour, a code longer than kXPMMaxCharsPerPixel.
int XPMDecoder_ReadDataFromLines(XPMDecoderClient* client, const char* const* lines);
