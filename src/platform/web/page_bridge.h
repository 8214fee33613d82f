// What the host asks of the page's script: time, waiting for events, the
// canvas, the speaker, stored files and the end. The only place that speaks
// to JavaScript; everything else in the web host is plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace astrion::page {

// performance.now(): milliseconds since the page started, the clock of key
// events and of the speaker schedule alike.
double NowMs();
// Gives the page its turn (drawing, key events) and returns after `ms`, or
// sooner when a key event arrived meanwhile. Never blocks the page.
void WaitForEvent(double ms);

// Shows `width` x `height` RGBA pixels, `stride` pixels a row, at x, y of the
// 720 x 400 canvas.
void ShowPixels(const std::uint8_t* rgba, int x, int y, int width, int height, int stride);

// The speaker's square wave: `hertz` from `atMs` on, 0 for silence.
void SetTone(std::uint16_t hertz, double atMs);

// The bytes of a stored file, or nothing when there is none.
std::optional<std::size_t> StoredFileSize(std::string_view name);
void ReadStoredFile(std::string_view name, std::span<std::uint8_t> into);
// Replaces the stored file in one step; false when storage refused it.
bool WriteStoredFile(std::string_view name, std::span<const std::uint8_t> content);

// The run is over: the page keeps the last frame and offers to start again;
// `errorLine` is shown beside it when not empty.
void ProgramEnded(int exitCode, std::string_view errorLine);

}  // namespace astrion::page
