/*
 * Turns the picture table into image files, one set per scale. Unused sources are looked for
 * first, then worker threads render the pictures, and files the table does not name are deleted
 * last. A picture that fails does not stop the others: its message joins a shared list, which is
 * sorted, stripped of repeats and returned.
 */
#include "build_set.h"

#include "picture_table.h"
#include "render_svg.h"
#include "write_image.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace theme {

namespace {

constexpr int kJpegQuality = 90;

// picture points into the table copy held by build_sets, which must stay unchanged until the
// workers are joined.
struct Job {
    int scale;
    const PictureFile* picture;
};

// Returns an empty string on success, otherwise the reason. It runs on several threads at once and
// touches only its own job, surface and target file.
std::string render_one(const std::string& source_dir, const std::string& out_dir, const Job& job) {
    const PictureFile& p = *job.picture;
    std::string error;
    cairo_surface_t* surface = render_svg(source_dir + "/" + p.source, p.width, p.height, job.scale,
                                          (p.flags & kOpaque) != 0, error);
    if (!surface) return error;
    fs::path target = fs::path(out_dir) / scale_folder(job.scale) / p.path;
    std::error_code ec;
    // The result is not looked at here: if the folder could not be made, the write below fails and
    // reports the path.
    fs::create_directories(target.parent_path(), ec);
    bool written = (p.flags & kJpeg) ? write_jpeg(surface, target, kJpegQuality, error)
                                     : write_png(surface, target, error);
    cairo_surface_destroy(surface);
    return written ? std::string() : error;
}

// Sources that no table entry renders would silently never reach the phone.
void find_unused_sources(const std::string& source_dir, const std::vector<PictureFile>& files,
                         std::vector<std::string>& problems) {
    std::set<std::string> used;
    for (const PictureFile& p : files)
        used.insert(p.source);
    std::error_code ec;
    // On an error the iterator becomes the end iterator, so the loop stops and ec holds the
    // reason. A missing source folder ends up there too.
    for (auto it = fs::recursive_directory_iterator(source_dir, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".svg") continue;
        // Forward slashes on every platform, to match the way the table writes its sources.
        std::string relative = fs::relative(it->path(), source_dir).generic_string();
        if (!used.count(relative))
            problems.push_back(relative + ": not in the picture table, never installed");
    }
    if (ec) problems.push_back(source_dir + ": " + ec.message());
}

void remove_stale_pictures(const std::string& out_dir, const std::vector<PictureFile>& files) {
    std::set<std::string> wanted;
    for (const PictureFile& p : files)
        wanted.insert(p.path);
    for (int scale : kScales) {
        fs::path root = fs::path(out_dir) / scale_folder(scale);
        std::error_code ec;
        // Paths are collected first and deleted after the walk, so the folder does not change
        // under the iterator.
        std::vector<fs::path> stale;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file() &&
                !wanted.count(fs::relative(it->path(), root).generic_string()))
                stale.push_back(it->path());
        }
        for (const fs::path& path : stale)
            fs::remove(path, ec);
    }
}

} // namespace

std::vector<std::string> build_sets(const std::string& source_dir, const std::string& out_dir) {
    const std::vector<PictureFile> files = all_pictures();
    std::vector<std::string> problems;
    find_unused_sources(source_dir, files, problems);

    std::vector<Job> jobs;
    for (int scale : kScales)
        for (const PictureFile& p : files)
            jobs.push_back({scale, &p});

    std::atomic<size_t> next{0};
    std::mutex lock;
    auto worker = [&] {
        // Each fetch-and-increment hands an index to exactly one worker, so jobs need no lock; a
        // worker ends when its index is past the last job.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            std::string error = render_one(source_dir, out_dir, jobs[i]);
            if (!error.empty()) {
                std::lock_guard<std::mutex> guard(lock);
                problems.push_back(error);
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, and the clamp still gives one
    // worker.
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < count; ++i)
        threads.emplace_back(worker);
    for (std::thread& t : threads)
        t.join();

    // Must wait for the joins: the image writers use temporary ".part" files in these folders,
    // which the table does not name and this would delete.
    remove_stale_pictures(out_dir, files);
    // A broken source fails at both scales with the same message: report it once.
    std::sort(problems.begin(), problems.end());
    problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
    return problems;
}

} // namespace theme
