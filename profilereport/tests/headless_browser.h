#pragma once

#include <string>
#include <vector>

// Debian's Chromium, headless, kept off every network: nothing but the local
// file is loaded.

struct FigureBox {
    std::string id;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool decoded = false;  // the browser could read the figure's picture
};

struct TableBox {
    int index = 0;  // in page order
    int x = 0;
    int width = 0;
};

struct PageLayout {
    int pageHeight = 0;
    std::vector<FigureBox> figures;
    std::vector<TableBox> tables;
    int scrollWidth = 0;    // the page's own width, scrolled parts included
    int viewportWidth = 0;  // the window's
};

// Where the figures and tables of `pagePath` land at `width` CSS pixels: a copy of the
// page with a measuring script (and without the page's content security
// policy, which forbids scripts) is laid out and its measurements read from
// the DOM the browser dumps. False with `error` set when the browser fails.
bool measureFigures(const std::string& pagePath, int width, const std::string& scratchFolder,
                    PageLayout& layout, std::string& error);

// A PNG of the page at `width` x `height` CSS pixels (one pixel each).
bool takeScreenshot(const std::string& pagePath, int width, int height, const std::string& pngPath,
                    const std::string& scratchFolder, std::string& error);
