#pragma once

#include "media/media_probes.h"

#include <QString>
#include <QStringList>

// How every export reads a source's picture: a clip and its cut plan, the
// brand kit's intro and outro joined around it, a montage's segments, and the
// frame grabs of thumbnails. The picture it writes lasts as long as the part
// of the source it plays, whatever way the source times its frames:
//
//  - heldPictureSeek() seeks the input so that the frame on show at the seek
//    point is kept (a slide shown since long before it, a variable-rate
//    recording's pause), where ffmpeg's exact seek would drop it and begin
//    with the next frame, seconds later;
//  - heldPictureFilters() show each frame until the next frame's own time,
//    repeated at one even rate (each tick takes the frame that starts within
//    it, else the one still on show, so a moving picture keeps the very
//    frames an exact seek begins with), hold the last frame for
//    `holdSeconds` past the picture's end, and begin the picture at the seek
//    point;
//  - seekedSoundFilters() begin the sound at that same point.
//
// The hold is planned from what the probe says of the source: where its
// picture stream ends before its sound (a few frames over a talk, a picture
// that stops half-way, an outro whose sound runs on), the last frame is held
// as long as the source lasts. A file whose data stops short of what its own
// index says is not held past that point, so the export's length check still
// finds what such a file is missing.
namespace vantorel::media {

struct HeldPicture {
    double rate = 30.0;        // the even rate frames are repeated at
    double holdSeconds = 0.0;  // how long the last frame is held past the picture's end
};

// Where a source lasts, in seconds: the longest of its picture, its sound and
// the file's own length, except that sound ending at most 0.25 s after the
// picture (its encoder's padding) leaves the picture's own end; 0 when none
// is known.
double heldSourceEnd(const MediaInfo& info);

// The rate a held picture is repeated at: the export's `exportRate` when it
// sets one, else the source's own rate where it is a camera's (10 to 120),
// else 30 (a slide's own rate can be one frame a minute).
double heldPictureRate(const MediaInfo& info, double exportRate);

// The plan of reading `info`'s picture up to `end` seconds of the source (0
// or less: to the source's end): the last frame is held from the picture's
// end to the end of the read or of the source, whichever comes first.
HeldPicture planHeldPicture(const MediaInfo& info, double end, double exportRate);

// The input options (before "-i") that seek to `start` seconds keeping the
// frame on show there: "-noaccurate_seek -ss HH:MM:SS.mmm"; nothing at the
// start of the file.
QStringList heldPictureSeek(double start);

// The filters, without labels, that make an input's picture read with
// heldPictureSeek() into the picture from the seek point on:
// "fps=R:round=down[,tpad=stop_mode=clone:stop_duration=H],trim=start=0,
// setpts=PTS-STARTPTS".
// A caller cuts it to its length after them (trim=duration=…).
QString heldPictureFilters(const HeldPicture& plan);

// The filters that make the same input's sound begin at the seek point:
// "atrim=start=0,asetpts=PTS-STARTPTS".
QString seekedSoundFilters();

// A rate as ffmpeg's fps filter takes it, exactly: "30", "30000/1001" for
// the NTSC rates, else the shortest decimal.
QString pictureRateText(double rate);

// heldPictureFilters() ended after the first `frames` frames (at least one):
// "…,setpts=PTS-STARTPTS,trim=end_frame=N". A read that keeps a few frames
// (a frame grab) ends its graph here, not only through an output option
// (-frames:v): past a one-frame output, the rate filter would still fill
// every tick up to the next frame of the source, each tick converted on to
// the output's pixels and kept until the run ends, some 3 MB a tick of a
// 1080p slide, gigabytes inside a slide shown for minutes.
QString heldFramesFilters(const HeldPicture& plan, int frames);

// The filters that make a whole source's picture, read from its start
// without a seek, into one at the plan's rate that lasts as long as the
// source: each frame shown until the next one's own time, the last held for
// the plan's hold, the whole ended at `end` seconds (the source's end,
// heldSourceEnd(); 0 or less: no end of its own):
// "fps=R:round=down[,tpad=stop_mode=clone:stop_duration=H][,trim=end=E]".
// The frames keep their own times, as the sound copied beside them does.
QString heldWholePictureFilters(const HeldPicture& plan, double end);

}  // namespace vantorel::media
