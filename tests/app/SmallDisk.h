#pragma once

#include <string>

// A folder of the test on a small file system of its own (a tmpfs), mounted in a mount namespace
// that only the calling thread (the message thread, where saves are written) and the threads it
// starts afterwards see. Root may mount one; another user may in a user namespace of its own. The
// disk is unmounted when the object goes: a mount left on the folder would keep the test's
// temporary folder from being removed at the end of the run.
class SmallDisk {
public:
    // The folder (made when missing) with the tmpfs options ("size=256k"), read-only when asked.
    SmallDisk(const std::string& folder, const char* options, bool readOnly = false);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Whether the disk is mounted; when it is not, WhyNot says why in words.
    bool Mounted() const { return fMounted; }
    const std::string& WhyNot() const { return fWhyNot; }
    // The folder, without a final "/".
    const std::string& Path() const { return fFolder; }
    // Puts an empty disk of the same options in the place of this one, as a stick plugged in
    // again shows up: another device number under the same path. False (WhyNot) when refused.
    bool MountAgain();

private:
    bool Mount();

    std::string fFolder;
    std::string fOptions;
    bool fReadOnly;
    bool fMounted = false;
    // The disks mounted on the folder, one over the other.
    int fMounts = 0;
    std::string fWhyNot;
};
