#pragma once

namespace mw::serialization {

class Snapshot;

/// Base of archive writers: a document is a header, the objects of one snapshot and a footer.
class OutputArchive {
public:
    OutputArchive() = default;
    OutputArchive(const OutputArchive&) = delete;
    OutputArchive& operator=(const OutputArchive&) = delete;
    virtual ~OutputArchive();

    virtual void WriteHeader(int libraryVersion) = 0;
    virtual void WriteObjects(const Snapshot& snapshot) = 0;
    virtual void WriteFooter() = 0;

    /// The whole document: header with the snapshot's library version, objects, footer.
    void WriteSnapshot(const Snapshot& snapshot);
};

}  // namespace mw::serialization
