/* The URL texts every URL benchmark program parses: FTP, SFTP, AFP, SMB and
 * file URLs, with and without login, port and path, as a file-transfer
 * client's bookmarks hold them. */
#ifndef RKCORE_BENCH_URL_CORPUS_H
#define RKCORE_BENCH_URL_CORPUS_H

#include <time.h>

static const char *const url_corpus[] = {
    "ftp://ftp.example.org/pub/linux/releases/file.tar.gz",
    "ftp://me:secret@ftp.example.org:2121/pub/linux/releases/file.tar.gz",
    "sftp://me:secret@host.example.org/home/me/projects/notes.txt",
    "sftp://deploy:pw@build.example.org:2222/srv/www/index.html",
    "afp://me:secret@mac.local/Volume/Folder/file",
    "afp://fileserver.local/Shared/Photos/2024/img_0001.jpeg",
    "smb://me:secret@nas.local/share/documents/report.odt",
    "smb://nas.local/public/music/album/track01.flac",
    "file:///home/me/Documents/projects/report.odt",
    "file:///usr/share/doc/readme.txt",
};
#define URL_CORPUS_SIZE ((int)(sizeof url_corpus / sizeof url_corpus[0]))

static inline double url_bench_now_ns(void)
{
    struct timespec t;
    (void)clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

/* Each measurement runs in this many batches and keeps the fastest: other
 * work on a shared machine only ever slows a batch down. */
#define URL_BENCH_BATCHES 5

/* The smaller of `best` (0: none yet) and the time per URL of the batch of
 * `rounds` rounds that began at `start`. */
static inline double url_bench_best(double best, double start, long rounds)
{
    double per = (url_bench_now_ns() - start) / ((double)rounds * URL_CORPUS_SIZE);
    return best == 0 || per < best ? per : best;
}

#endif
