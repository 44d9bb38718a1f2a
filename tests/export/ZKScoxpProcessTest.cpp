/*
 * Runs the workers that write a movie's pictures and its sound, and compares their files with what
 * the same job gives when it is drawn or read directly. NewForBuildAndSaveImages or
 * NewForBuildAndSaveSound makes a worker, and RunProcess starts it, steps it from the main thread
 * until it is done and stops it. Start reports what fails at once, while Status tells how the work
 * ended. Guards replace the system calls for threads and files for a while, to bring about
 * failures and to see two writes overlap.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/documents/WKDocumentMgr.h"
#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpMgrProcess.h"
#include "graphics/images/ZGImageFile.h"
#include "kernel/containers/ZTArray.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/linux/ZKThreadLinux.h"
#include "kernel/system/ZKStatus.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/signal/WKGainMatrix.h"
#include "sound/writers/WKSoundFileWriter.h"
#include "tests/export/ExportScore.h"
#include "tests/kernel/FileCalls.h"
#include "tests/sound/SoundFileFixtures.h"

namespace {

// A low rate keeps the files small and the numbers round: a page of 0.4 s is 3200 frames.
constexpr double kRate = 8000.0;
// One step of a 16-bit sample: the file's rounding of what was read from one.
constexpr double kLsb = 1.0 / 32767.0;

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// The gains row-major, every coefficient of the shape.
std::vector<double> GainsOf(const ZKScoxpMgrProcessBuildAndSaveSound& sound) {
    const ZTArray<double>& coefficients = sound.Gains().GetCoeffs();
    return std::vector<double>(coefficients.begin(), coefficients.end());
}

// Runs the worker as the manager does: started, its main-thread step on every pass, stopped
// once done; afterStart, when given, runs once the worker has started. The status of Start.
int RunProcess(ZKScoxpMgrProcess& process, const std::function<void()>& afterStart = {}) {
    const int started = process.Start();
    // A worker that did not start is not stopped here; the caller does that.
    if (started != 0) return started;
    if (afterStart) afterStart();
    // The limit makes a worker that hangs fail the test instead of blocking it. The steady clock
    // is used because changes of the system time do not affect it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!process.IsDone() && std::chrono::steady_clock::now() < limit) {
        process.MainThreadStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // An EXPECT and not an ASSERT, which cannot be used in a function that returns a value; this
    // way Stop also runs after a timeout.
    EXPECT_TRUE(process.IsDone());
    process.Stop();
    return 0;
}

// Puts the previous thread calls back when the scope ends, also when a failed ASSERT leaves the
// test early. It cannot be copied, since a second destructor would restore them once more.
class ThreadCallsGuard {
public:
    explicit ThreadCallsGuard(const ZKThreadLinuxCalls& calls)
        : fPrevious(ZKThreadLinux::SetCalls(calls)) {}
    ~ThreadCallsGuard() { ZKThreadLinux::SetCalls(fPrevious); }
    ThreadCallsGuard(const ThreadCallsGuard&) = delete;
    ThreadCallsGuard& operator=(const ThreadCallsGuard&) = delete;

private:
    ZKThreadLinuxCalls fPrevious;
};

int RefuseThread(std::thread*, void (*)(void*), void*) {
    return EAGAIN;
}

// Lets the first thread start and refuses the others.
std::atomic<int> sThreadsAllowed{0};

int StartOneThreadOnly(std::thread* handle, void (*entry)(void*), void* data) {
    // fetch_sub returns the value before the subtraction. Starting from 1, the first call sees 1
    // and starts its thread; the second sees 0, is refused and leaves -1, which tells the test
    // that it was made.
    if (sThreadsAllowed.fetch_sub(1) <= 0) return EAGAIN;
    return ZKThreadLinux::kSystemCalls.start(handle, entry, data);
}

// Fails the way write does on a full disk: -1 with the reason in errno.
std::ptrdiff_t FullDisk(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

// Holds the first write of the series until a second write runs beside it, for 10 s at most, and
// records whether one did; later writes pass at once.
std::mutex sBesideLock;
std::condition_variable sBesideSignal;
// This counter and the two flags are shared by the encoder threads and the test, and are read and
// changed under sBesideLock while the worker runs.
int sWritesInside = 0;
bool sWaited = false;
bool sWroteBeside = false;

std::ptrdiff_t WriteBesideAnother(int fd, const void* data, size_t size) {
    {
        std::unique_lock<std::mutex> lock(sBesideLock);
        ++sWritesInside;
        // Wakes a first writer that is already waiting, since the count it waits for has just
        // changed.
        sBesideSignal.notify_all();
        // Set once a wait is over, not when it begins: a second writer that comes in meanwhile
        // enters here too, finds the count at 2 and goes on without waiting.
        if (!sWaited) {
            // Waiting releases the lock, which lets the second writer in. That one may have left
            // again before the first wakes, bringing the count back to 1; the flag it set on its
            // way then ends the wait.
            if (sBesideSignal.wait_for(lock, std::chrono::seconds(10),
                                       [] { return sWritesInside >= 2 || sWroteBeside; })) {
                sWroteBeside = true;
            }
            sWaited = true;
        }
        --sWritesInside;
    }
    // The real write happens outside the lock, or the two threads would write one after the other.
    return ZKFileLinux::kSystemCalls.write(fd, data, size);
}

class ZKScoxpProcessTest : public ExportScore {
protected:
    // A movie job over the view (x0, 0)–(x0 + 40, 40) (0.4 s), the score reaching x1, pages
    // from the view.
    ZKScoxpParam MovieJob(double x0, double x1) const {
        ZKScoxpParam job(score, kExportView, ZKFilePath(File("Movie.zono")), {120.0, 60.0},
                         {x0, 0.0, x0 + 40.0, 40.0}, {0.0, 0.0, x1, 40.0},
                         kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
        job.SetKind(ZKScoxpParam::kKindMovie);
        job.SetPageMode(ZKScoxpParam::kPageModeFromView);
        return job;
    }
    // The Score plays the file's sound.
    WKProvider* Attach(const std::string& name, uint32_t channels, uint64_t frames,
                       double rate = kRate) {
        EXPECT_TRUE(WriteWav(File(name), channels, frames, rate));
        // The provider is null when the file cannot be loaded. The checks here do not end the
        // test, so callers assert on the result before they use it.
        WKProvider* provider = LoadedProvider(File(name));
        EXPECT_NE(provider, nullptr);
        if (provider != nullptr) score->AudioSource()->Player().SetAttachedProvider(provider);
        return provider;
    }
};

TEST_F(ZKScoxpProcessTest, WritesEveryPageAsBuildOneImageDrawsIt) {
    ZKScoxpParam job = MovieJob(0.0, 120.0);
    job.SetMovieImgType(kZKScoxpImageTypePNG);
    ASSERT_EQ(job.PageCount(), 3u);
    auto process = ZKScoxpMgrProcess::NewForBuildAndSaveImages(job, ZKFilePath(folder));
    EXPECT_EQ(process->Progress(), 0.0);
    ASSERT_EQ(RunProcess(*process), 0);
    EXPECT_EQ(process->Status(), 0);
    EXPECT_EQ(process->Progress(), 1.0);
    for (unsigned int page = 1; page <= 3; ++page) {
        std::vector<uint8_t> expected;
        // Draws and encodes the page a second time with the same settings; the file has to match
        // byte for byte.
        ASSERT_TRUE(ZGImageFile::Encode(ZKScoxpHelpers::BuildOnePixels(job, page), kZGImageFilePNG,
                                        1.0, job.HasOption(kZKScoxpOptionHighResolution),
                                        &expected));
        const std::string name = ZKScoxpHelpers::GetOneImageFileName(folder, "png", page).c_str();
        EXPECT_EQ(Bytes(name), expected) << name;
    }
    // Numbering starts at 1, so three pages end at img0003.
    EXPECT_FALSE(std::filesystem::exists(File("img0004.png")));
}

// Pages can be drawn again, and waiting for each to reach the disk took longer than encoding it:
// they are put in place, whole, without being written through.
TEST_F(ZKScoxpProcessTest, WritesPagesWithoutWaitingForTheDisk) {
    ZKScoxpParam job = MovieJob(0.0, 120.0);
    job.SetMovieImgType(kZKScoxpImageTypeJPEG);
    ASSERT_EQ(job.PageCount(), 3u);
    // A folder of its own, so that counting its entries at the end counts nothing but what the
    // worker put there.
    const std::string pages = folder + "pages/";
    std::filesystem::create_directories(pages);
    {
        // Lives as long as the run, so that it counts the syncs made by the worker.
        SyncCounter syncs;
        auto process = ZKScoxpMgrProcess::NewForBuildAndSaveImages(job, ZKFilePath(pages));
        ASSERT_EQ(RunProcess(*process), 0);
        EXPECT_EQ(process->Status(), 0);
        EXPECT_EQ(syncs.Syncs(), 0);
    }
    for (unsigned int page = 1; page <= 3; ++page) {
        const std::string name = ZKScoxpHelpers::GetOneImageFileName(pages, "jpg", page).c_str();
        ZGImagePixels read;
        EXPECT_TRUE(ZGImageFile::ReadFromPath(ZKFilePath(name), &read)) << name;
    }
    // Nothing but the pages is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pages),
                            std::filesystem::directory_iterator()),
              3);
}

// Encoding a page takes about ten times as long as drawing it: two threads share the pages.
TEST_F(ZKScoxpProcessTest, WritesTwoPagesAtOnce) {
    ZKScoxpParam job = MovieJob(0.0, 160.0);
    job.SetMovieImgType(kZKScoxpImageTypePNG);
    ASSERT_EQ(job.PageCount(), 4u);
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    calls.write = &WriteBesideAnother;
    {
        // These variables outlive a test, so they are reset before the worker can reach them, or a
        // repeated run would start with the old result.
        std::lock_guard<std::mutex> lock(sBesideLock);
        sWritesInside = 0;
        sWaited = sWroteBeside = false;
    }
    auto process = ZKScoxpMgrProcess::NewForBuildAndSaveImages(job, ZKFilePath(folder));
    {
        // The scope puts the real write back before the files are compared.
        CallsGuard guard(calls);
        ASSERT_EQ(RunProcess(*process), 0);
    }
    // Stays false if the pages are written one after the other: the first write then waits its 10
    // s in vain.
    EXPECT_TRUE(sWroteBeside);
    EXPECT_EQ(process->Status(), 0);
    auto* images = static_cast<ZKScoxpMgrProcessBuildAndSaveImages*>(process.get());
    EXPECT_EQ(images->PagesWritten(), 4u);
    for (unsigned int page = 1; page <= 4; ++page) {
        std::vector<uint8_t> expected;
        ASSERT_TRUE(ZGImageFile::Encode(ZKScoxpHelpers::BuildOnePixels(job, page), kZGImageFilePNG,
                                        1.0, job.HasOption(kZKScoxpOptionHighResolution),
                                        &expected));
        const std::string name = ZKScoxpHelpers::GetOneImageFileName(folder, "png", page).c_str();
        EXPECT_EQ(Bytes(name), expected) << name;
    }
}

TEST_F(ZKScoxpProcessTest, StopsTheSeriesAtAPageThatCannotBeWritten) {
    ZKScoxpParam job = MovieJob(0.0, 400.0);
    // The folder does not exist, so the first page already fails. Starting still succeeds; the
    // error appears in Status, and none of the ten pages counts as written.
    auto process = ZKScoxpMgrProcess::NewForBuildAndSaveImages(job, ZKFilePath(File("none/")));
    ASSERT_EQ(RunProcess(*process), 0);
    EXPECT_EQ(process->Status(), kZKScoxpErrImageSave);
    auto* images = static_cast<ZKScoxpMgrProcessBuildAndSaveImages*>(process.get());
    EXPECT_EQ(images->PagesWritten(), 0u);
}

TEST_F(ZKScoxpProcessTest, EndsWhenTheDocumentIsNoLongerOpen) {
    ZKScoxpParam job = MovieJob(0.0, 400.0);
    // The job still refers to the Score, but the worker needs it among the open documents. It
    // starts, ends with kZKScoxpErrProcess and leaves no file.
    WKDocumentMgr::sShared.RemoveDocument(score);
    auto process = ZKScoxpMgrProcess::NewForBuildAndSaveImages(job, ZKFilePath(folder));
    ASSERT_EQ(RunProcess(*process), 0);
    EXPECT_EQ(process->Status(), kZKScoxpErrProcess);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ZKScoxpProcessTest, ReportsAThreadThatCannotBeMade) {
    ThreadCallsGuard refuse({&RefuseThread});
    const ZKScoxpParam job = MovieJob(0.0, 120.0);
    auto images = ZKScoxpMgrProcess::NewForBuildAndSaveImages(job, ZKFilePath(folder));
    EXPECT_EQ(images->Start(), kZKErrThreadStart);
    // Stop has to accept a worker whose thread was not made.
    images->Stop();
    auto sound = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(File("s.mp3")));
    EXPECT_EQ(sound->Start(), kZKErrThreadStart);
    EXPECT_TRUE(sound->IsDone());
    sound->Stop();
}

TEST_F(ZKScoxpProcessTest, StopsTheWorkerWhenItsSecondEncoderCannotBeMade) {
    sThreadsAllowed = 1;
    ThreadCallsGuard refuse({&StartOneThreadOnly});
    const ZKScoxpParam job = MovieJob(0.0, 120.0);
    auto images = ZKScoxpMgrProcess::NewForBuildAndSaveImages(job, ZKFilePath(folder));
    // The first thread is made and the second refused. Start then reports the failure as a whole
    // and has already ended the thread it made, as the next line checks.
    EXPECT_EQ(images->Start(), kZKErrThreadStart);
    EXPECT_FALSE(images->Thread().IsRunning());
    EXPECT_LT(sThreadsAllowed, 0);
    images->Stop();
}

TEST_F(ZKScoxpProcessTest, MapsTheSoundQualityToTheEncoders) {
    const struct {
        uint32_t quality;
        int32_t encoder;
    } rows[] = {{80, 8}, {4, 1}, {100, 10}, {95, 10}, {1, 1}, {14, 1}, {15, 2}};
    // The quality is divided by 10, rounded to the nearest whole number with halves going up, and
    // kept at 1 or more: 95 gives 9.5 and so 10, 14 gives 1, 15 gives 2, and 4 would give 0 but
    // becomes 1.
    for (const auto& row : rows) {
        EXPECT_EQ(ZKScoxpMgrProcessBuildAndSaveSound::EncoderQualityOf(row.quality), row.encoder)
            << row.quality;
    }
}

TEST_F(ZKScoxpProcessTest, WritesTheMoviesSpanOfTheSoundExactly) {
    // 0.9 s of sound; the movie covers 0.2 s to 1.0 s: two pages of 0.4 s from the view.
    WKProvider* source = Attach("source.wav", 1, 7200);
    ASSERT_NE(source, nullptr);
    ZKScoxpParam job = MovieJob(20.0, 100.0);
    job.SetMovieSndType(kZKScoxpSoundTypeWAV);
    ASSERT_DOUBLE_EQ(job.GlobalTimeBeg(), 0.2);
    ASSERT_DOUBLE_EQ(job.GlobalDuration(), 0.8);
    auto process = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(File("out.wav")));
    ASSERT_EQ(RunProcess(*process), 0);
    ASSERT_EQ(process->Status(), 0);
    EXPECT_EQ(process->Progress(), 1.0);

    WKProvider* written = LoadedProvider(File("out.wav"));
    ASSERT_NE(written, nullptr);
    ASSERT_EQ(written->GetFileInfo().channelCount, 1u);
    // 0.8 s at 8000 frames per second, although the source has just 5600 frames left after the
    // start of the movie.
    ASSERT_EQ(written->GetFileInfo().frameCount, 6400u);
    const std::vector<double> in = ChannelOf(*source, 0);
    const std::vector<double> out = ChannelOf(*written, 0);
    for (size_t i = 0; i < out.size(); ++i) {
        // The movie begins at 0.2 s, which is frame 1600 of the source. From i = 5600 on the
        // source has ended, and the last 800 frames must be silence.
        const double expected = 1600 + i < in.size() ? in[1600 + i] : 0.0;
        ASSERT_NEAR(out[i], expected, kLsb) << i;
    }
}

TEST_F(ZKScoxpProcessTest, FoldsSixChannelsIntoTwo) {
    WKProvider* source = Attach("six.wav", 6, 4000);
    ASSERT_NE(source, nullptr);
    ZKScoxpParam job = MovieJob(0.0, 40.0);
    job.SetMovieSndType(kZKScoxpSoundTypeWAV);
    auto process = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(File("two.wav")));
    const auto* sound = static_cast<ZKScoxpMgrProcessBuildAndSaveSound*>(process.get());
    ASSERT_EQ(RunProcess(*process), 0);
    ASSERT_EQ(process->Status(), 0);
    EXPECT_FALSE(sound->JointStereo());
    // Every coefficient is made, those that route nothing zero: the fold reads them all.
    ASSERT_EQ(sound->Gains().GetRows(), 2u);
    ASSERT_EQ(sound->Gains().GetColumns(), 6u);
    // Row by row, the first for the left channel and the second for the right: source channels 0,
    // 2 and 4 go left, 1, 3 and 5 go right, at full gain.
    EXPECT_EQ(GainsOf(*sound), (std::vector<double>{1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1}));
    WKProvider* written = LoadedProvider(File("two.wav"));
    ASSERT_NE(written, nullptr);
    ASSERT_EQ(written->GetFileInfo().channelCount, 2u);
    // The 0.4 s of the movie; the 800 further frames of the source are left out.
    ASSERT_EQ(written->GetFileInfo().frameCount, 3200u);
    std::vector<std::vector<double>> in;
    for (uint32_t c = 0; c < 6; ++c) in.push_back(ChannelOf(*source, c));
    const std::vector<double> left = ChannelOf(*written, 0);
    const std::vector<double> right = ChannelOf(*written, 1);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_NEAR(left[i], in[0][i] + in[2][i] + in[4][i], kLsb) << i;
        ASSERT_NEAR(right[i], in[1][i] + in[3][i] + in[5][i], kLsb) << i;
    }
}

TEST_F(ZKScoxpProcessTest, SendsAMonoSoundToBothChannelsOfAnMp3) {
    WKProvider* source = Attach("mono.wav", 1, 44100, 44100.0);
    ASSERT_NE(source, nullptr);
    ZKScoxpParam job = MovieJob(0.0, 80.0);
    job.SetMovieSndQuality(80);
    auto process = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(File("m.mp3")));
    const auto* sound = static_cast<ZKScoxpMgrProcessBuildAndSaveSound*>(process.get());
    ASSERT_EQ(RunProcess(*process), 0);
    ASSERT_EQ(process->Status(), 0);
    EXPECT_EQ(sound->WriteInfo().channelCount, 2u);
    EXPECT_EQ(sound->EncoderQuality(), 8);
    EXPECT_TRUE(sound->JointStereo());
    // 0.707 is about the square root of one half, so the two channels together carry the power of
    // the single one.
    EXPECT_EQ(GainsOf(*sound), (std::vector<double>{0.707, 0.707}));
    WKProvider* written = LoadedProvider(File("m.mp3"));
    ASSERT_NE(written, nullptr);
    ASSERT_EQ(written->GetFileInfo().channelCount, 2u);
    // The encoder shifts and smooths the signal; its level tells the gain.
    const auto power = [](const std::vector<double>& samples, size_t from, size_t to) {
        // The sum is divided by the whole window even when the samples end inside it, so the
        // caller first makes sure that there are 5000 of them.
        double sum = 0.0;
        for (size_t i = from; i < to && i < samples.size(); ++i) sum += samples[i] * samples[i];
        return sum / static_cast<double>(to - from);
    };
    const std::vector<double> in = ChannelOf(*source, 0);
    for (uint32_t c = 0; c < 2; ++c) {
        const std::vector<double> out = ChannelOf(*written, c);
        ASSERT_GE(out.size(), 5000u);
        // The root of the ratio of powers is the ratio of amplitudes, which is the gain. The
        // window starts at frame 2000 to stay clear of the beginning, where the delay of the
        // encoder shows.
        EXPECT_NEAR(std::sqrt(power(out, 2000, 5000) / power(in, 2000, 5000)), 0.707, 0.05) << c;
    }
}

// The time (s) at which the first channel first reaches a quarter of full scale.
double OnsetSeconds(const PlayerDecoded& decoded) {
    // The samples are interleaved, so stepping by the channel count stays on the first channel,
    // and i / channels is the frame. The channel count must be above zero for the loop to advance,
    // which the test asserts before the call.
    for (size_t i = 0; i < decoded.samples.size(); i += decoded.channels) {
        if (std::fabs(decoded.samples[i]) >= 0.25f)
            return static_cast<double>(i) / decoded.channels / decoded.rate;
    }
    // A sound that stays below the level gives an infinite time, which no tolerance accepts.
    return HUGE_VAL;
}

// The movie's sound as a browser plays it beside the page: a 1 kHz tone that starts the Score
// starts the MP3, and the MP3 lasts as long as the movie, within a millisecond, at the rates of
// telephone, half-CD, CD and video sound, at the highest quality and the lowest; so does the
// silence of a movie without sound.
TEST_F(ZKScoxpProcessTest, TheMoviesMp3StartsAtThePagesStartAndLastsItsDuration) {
    constexpr double kMillisecond = 0.001;
    for (const double rate : {8000.0, 22050.0, 44100.0, 48000.0}) {
        for (const uint32_t quality : {100u, 1u}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, quality " << quality);
            // One second of the tone at half of full scale from the sound's first frame.
            const std::string source = File("tone" + std::to_string(static_cast<int>(rate)) + "-" +
                                            std::to_string(quality) + ".wav");
            std::unique_ptr<WKSoundFileWriter> writer = WKSoundFileWriter::New(
                ZKFilePath(source), kZKScoxpSoundTypeWAV.AudioFormat(), 1, rate, 0, 0.0);
            ASSERT_NE(writer, nullptr);
            ASSERT_EQ(writer->Open(), 0);
            // One second of frames, longer than the movie's 0.8 s, so the tone lasts to the end of
            // the movie.
            const auto frames = static_cast<uint64_t>(rate);
            std::vector<double> tone(frames);
            for (uint64_t i = 0; i < frames; ++i)
                tone[i] = 0.5 * std::sin(2 * M_PI * 1000.0 * i / rate);
            ASSERT_EQ(writer->WriteNextFrames(tone.data(), frames), 0);
            // The writer has to be closed before the file is loaded, so that the provider finds it
            // complete.
            ASSERT_EQ(writer->Close(), 0);
            WKProvider* provider = LoadedProvider(source);
            ASSERT_NE(provider, nullptr);
            score->AudioSource()->Player().SetAttachedProvider(provider);

            ZKScoxpParam job = MovieJob(0.0, 80.0);
            job.SetMovieSndType(kZKScoxpSoundTypeMP3);
            job.SetMovieSndQuality(quality);
            const std::string movie = File("movie.mp3");
            auto process = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(movie));
            ASSERT_EQ(RunProcess(*process), 0);
            ASSERT_EQ(process->Status(), 0);

            const PlayerDecoded decoded = DecodeAsPlayers(movie);
            ASSERT_EQ(decoded.rate, static_cast<int>(rate));
            ASSERT_EQ(decoded.channels, 2u);
            // An MP3 holds whole frames: at 44100 Hz, 0.8 s is 35280 samples, while 31 frames of
            // 1152 hold 35712, almost 10 ms more. The millisecond is met only if the padding and
            // the delay of the encoder are left out on playing.
            EXPECT_NEAR(static_cast<double>(decoded.Frames()) / rate, job.GlobalDuration(),
                        kMillisecond);
            // The tone reaches a quarter of full scale after 1/12 ms.
            EXPECT_NEAR(OnsetSeconds(decoded), 0.0, kMillisecond);
        }
    }
    // Without a sound, the silence written in its place lasts as long as the movie too.
    score->AudioSource()->Player().SetAttachedProvider(nullptr);
    const ZKScoxpParam job = MovieJob(0.0, 80.0);
    const std::string silence = File("silence.mp3");
    auto process = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(silence));
    ASSERT_EQ(RunProcess(*process), 0);
    ASSERT_EQ(process->Status(), 0);
    const PlayerDecoded decoded = DecodeAsPlayers(silence);
    // The rate divides the frame count below, so a file that could not be decoded has to end the
    // test here.
    ASSERT_GT(decoded.rate, 0);
    EXPECT_NEAR(static_cast<double>(decoded.Frames()) / decoded.rate, job.GlobalDuration(),
                kMillisecond);
}

TEST_F(ZKScoxpProcessTest, WritesSilenceAsLongAsTheMovieWithoutSound) {
    // Two ways to a movie without sound: a Score that has none, and a Score that has one while the
    // job asks for the type NONE.
    for (const bool none : {false, true}) {
        ZKScoxpParam job = MovieJob(0.0, 80.0);
        if (none) {
            ASSERT_NE(Attach("some.wav", 1, 100), nullptr);
            // The job is made again now that the Score has a sound, so that it counts as existing
            // below.
            job = MovieJob(0.0, 80.0);
            job.SetMovieSndType(kZKScoxpSoundTypeNONE);
            ASSERT_TRUE(job.InputSoundExists());
        }
        ASSERT_FALSE(job.InputSoundUsed());
        const std::string name = File(none ? "silence2.mp3" : "silence.mp3");
        auto process = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(name));
        const auto* sound = static_cast<ZKScoxpMgrProcessBuildAndSaveSound*>(process.get());
        ASSERT_EQ(RunProcess(*process), 0);
        ASSERT_EQ(process->Status(), 0);
        EXPECT_EQ(sound->WriteInfo().channelCount, 2u);
        EXPECT_EQ(sound->WriteInfo().sampleRate, 44100.0);
        // Silence gets the lowest encoder quality, although the job's own quality of 80 would map
        // to 8.
        EXPECT_EQ(sound->EncoderQuality(), 1);
        // 0.8 s at 44100 frames per second.
        EXPECT_EQ(sound->TotalFrames(), 35280u);
        WKProvider* written = LoadedProvider(name);
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->GetFileInfo().channelCount, 2u);
        // An MP3 holds whole frames of 1152 samples, and the encoder's delay.
        EXPECT_NEAR(static_cast<double>(written->GetFileInfo().frameCount), 35280.0, 3000.0);
    }
}

TEST_F(ZKScoxpProcessTest, ReportsASoundThatCannotReachTheDisk) {
    WKProvider* source = Attach("second.wav", 1, 8000);
    ASSERT_NE(source, nullptr);
    ZKScoxpParam job = MovieJob(0.0, 100.0);
    job.SetMovieSndType(kZKScoxpSoundTypeWAV);
    auto process = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(File("full.wav")));
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    calls.write = &FullDisk;
    {
        // The failing write is in place for the run alone; the process was made before it.
        CallsGuard full(calls);
        ASSERT_EQ(RunProcess(*process), 0);
    }
    EXPECT_EQ(process->Status(), -582);
    // The unfinished file must not stay behind, where it could pass for the movie's sound.
    EXPECT_FALSE(std::filesystem::exists(File("full.wav")));
}

// Another program changes the Score's sound file, before the sound worker starts or while it
// writes: the worker fails with a status of its own instead of writing silence, or another
// recording, where the sound was, and a worker over the same bytes under a new date writes them.
TEST_F(ZKScoxpProcessTest, FailsWhenTheSoundsFileChangesInsteadOfWritingAnotherSound) {
    struct Case {
        const char* what;
        // Whether the change comes once the worker has started.
        bool whileWriting;
        std::function<void(const std::string&)> change;
        // What Start returns. A change made before the start is already reported there and again
        // by Status; one made during the writing lets Start succeed and shows in Status alone.
        int started;
        int status;
    };
    // 24000 frames against the 16000 of the source, so the two recordings differ in length as
    // well.
    ASSERT_TRUE(WriteWav(File("other.wav"), 1, 24000, kRate));
    const auto copyOther = [this](const std::string& path) {
        ASSERT_TRUE(CopyInPlace(File("other.wav"), path));
    };
    // Unlike the cut to 20 above, this one leaves the header whole and takes away most of the
    // samples, which is reported as a change and not as an unreadable file.
    const auto cut = [](const std::string& path) { ASSERT_TRUE(CutFile(path, 1000)); };
    const Case cases[] = {
        {"another sound copied over it before the start", false, copyOther, kZKScoxpErrSoundChanged,
         kZKScoxpErrSoundChanged},
        {"cut inside its header before the start", false,
         [](const std::string& path) { ASSERT_TRUE(CutFile(path, 20)); },
         kZKScoxpErrSoundUnreadable, kZKScoxpErrSoundUnreadable},
        {"deleted before the start", false,
         [](const std::string& path) { std::filesystem::remove(path); }, kZKScoxpErrSoundUnreadable,
         kZKScoxpErrSoundUnreadable},
        {"another sound copied over it while it is written", true, copyOther, 0,
         kZKScoxpErrSoundChanged},
        {"cut while it is written", true, cut, 0, kZKScoxpErrSoundChanged},
        {"its times refreshed while it is written", true,
         [](const std::string& path) {
             std::filesystem::last_write_time(
                 path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
         },
         0, 0},
    };
    settings.Mapping(true);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case, so that no case meets a file that an earlier one has changed.
        const std::string name = "source" + std::to_string(index) + ".wav";
        const std::string out = File("out" + std::to_string(index++) + ".wav");
        WKProvider* source = Attach(name, 1, 16000);
        ASSERT_NE(source, nullptr);
        // 200 map units are 2 s, or 16000 frames at this rate: the movie covers the whole source.
        ZKScoxpParam job = MovieJob(0.0, 200.0);
        job.SetMovieSndType(kZKScoxpSoundTypeWAV);
        auto process = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(out));
        const std::function<void()> change = [&] { c.change(File(name)); };
        if (!c.whileWriting) change();
        // A null pointer becomes an empty function, which RunProcess skips, so the change happens
        // exactly once, either before this line or just after the start.
        EXPECT_EQ(RunProcess(*process, c.whileWriting ? change : nullptr), c.started);
        // RunProcess returns without stopping a worker that failed to start. For the other cases
        // this is a second Stop, which must do no harm.
        process->Stop();
        EXPECT_TRUE(process->IsDone());
        EXPECT_EQ(process->Status(), c.status);
        // Past this point comes the case with the new date: its bytes are the same, so the worker
        // has to write them in full.
        if (c.status != 0) continue;
        WKProvider* written = LoadedProvider(out);
        ASSERT_NE(written, nullptr);
        const std::vector<double> in = ChannelOf(*source, 0);
        const std::vector<double> got = ChannelOf(*written, 0);
        ASSERT_EQ(got.size(), 16000u);
        for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], in[i], kLsb) << i;
    }
}

}  // namespace
