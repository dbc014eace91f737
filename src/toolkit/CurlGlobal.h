#pragma once
// libcurl's process-wide set-up, done once for every part of the program that uses libcurl
// (the download worker and the forum poster), whichever thread gets there first.

// Safe to call from any thread, any number of times.
void InitCurlOnce();
