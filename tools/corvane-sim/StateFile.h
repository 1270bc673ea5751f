#pragma once

#include "DeviceState.h"

#include <QString>

// Keeps a DeviceState in a small JSON file between runs: the current
// program and each used slot as the 674 image bytes in hex, the device
// information text and the panel lock.
namespace StateFile {

enum class LoadResult {
    Loaded,
    Missing,  // no file yet: the factory state is used
    Unusable, // the file is not a state file: the factory state is used
};

// Fills `state` from `path`. On anything but Loaded, `state` is the factory
// state and `message` says why; for a Loaded file whose programs had values
// out of range, those are corrected and `message` says so.
LoadResult load(const QString &path, DeviceState *state, QString *message);

// Writes `state` atomically (a temporary file renamed over `path`); on
// failure the file that was there stays as it was.
bool save(const QString &path, const DeviceState &state, QString *error);

// Moves an unusable state file aside (PATH.bad, PATH.bad.1, ...) so that it
// is not overwritten; returns the new name, or an empty string.
QString keepAside(const QString &path);

// The file of device `id` on a bus whose state files are named after
// `path`: the id goes before the extension ("bus.json" gives "bus-07.json",
// "bus" gives "bus-07").
QString pathForId(const QString &path, int id);

QByteArray toJson(const DeviceState &state);
// false (and `state` untouched) when `json` is not a state; `problem` says why.
bool fromJson(const QByteArray &json, DeviceState *state, QString *problem);

} // namespace StateFile
