#pragma once

/// Keeps what image decoders say about a file ("libpng warning: iCCP: known incorrect sRGB profile",
/// libjpeg's and libtiff's complaints) off the user's terminal: the media store gives its own Italian
/// message about an image, and the libraries' English notes are of no use to the user.
///
/// While an object lives, the messages logged through Qt on the thread that made it are dropped (fatal
/// ones excepted); messages of other threads pass as before. libtiff, which prints straight to the
/// terminal and serves nothing but the TIFF reader, is silenced for good the first time.
class QuietDecoding {
public:
    QuietDecoding();
    ~QuietDecoding();
    QuietDecoding(const QuietDecoding&) = delete;
    QuietDecoding& operator=(const QuietDecoding&) = delete;
};
