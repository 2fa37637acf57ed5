#include "headless_browser.h"

#include <sstream>

#include "child_process.h"
#include "temp_folder.h"

namespace {

constexpr const char* kMeasuringScript = R"(<script>
window.addEventListener('load', function () {
  var text = 'page ' + document.documentElement.scrollHeight + '\n';
  document.querySelectorAll('img.figure').forEach(function (img) {
    var r = img.getBoundingClientRect();
    text += img.id + ' ' + Math.round(r.left + window.scrollX) + ' ' +
            Math.round(r.top + window.scrollY) + ' ' + Math.round(r.width) + ' ' +
            Math.round(r.height) + ' ' + (img.complete && img.naturalWidth > 0 ? 1 : 0) + '\n';
  });
  document.querySelectorAll('table').forEach(function (table, i) {
    var r = table.getBoundingClientRect();
    text += 'table ' + i + ' ' + Math.round(r.left + window.scrollX) + ' ' +
            Math.round(r.width) + '\n';
  });
  text += 'width ' + document.documentElement.scrollWidth + ' ' +
          document.documentElement.clientWidth + '\n';
  var out = document.createElement('pre');
  out.id = 'figure-boxes';
  out.textContent = text;
  document.body.appendChild(out);
});
</script>
)";

bool runChromium(const std::vector<std::string>& extra, const std::string& pagePath,
                 const std::string& scratchFolder, std::string& output, std::string& error) {
    TempFolder profile("chromium-profile");
    // No update, sync, safe-browsing or metrics traffic; every host name
    // fails to resolve and any connection would go to a closed loopback
    // port, so nothing leaves the machine. A D-Bus address that leads
    // nowhere keeps Chromium from giving up on a missing session bus.
    std::vector<std::string> args{"120",
                                  "chromium",
                                  "--headless",
                                  "--no-sandbox",
                                  "--disable-gpu",
                                  "--hide-scrollbars",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--disable-default-apps",
                                  "--disable-extensions",
                                  "--no-default-browser-check",
                                  "--disable-domain-reliability",
                                  "--disable-client-side-phishing-detection",
                                  "--host-resolver-rules=MAP * ~NOTFOUND",
                                  "--proxy-server=127.0.0.1:9",
                                  "--force-device-scale-factor=1",
                                  "--virtual-time-budget=10000",
                                  "--user-data-dir=" + profile.dir().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("file://" + pagePath);
    const ProcessResult r = runProcess("/usr/bin/timeout", args, scratchFolder,
                                       {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent",
                                        "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent"});
    output = r.out;
    if (r.exitCode != 0) {
        error = "chromium failed (exit " + std::to_string(r.exitCode) +
                "; scripts/setup.sh installs it): " + r.err.substr(0, 2000);
        return false;
    }
    return true;
}

}  // namespace

bool measureFigures(const std::string& pagePath, int width, const std::string& scratchFolder,
                    PageLayout& layout, std::string& error) {
    std::string page = readWholeFile(pagePath);
    const std::size_t policy = page.find("<meta http-equiv=\"Content-Security-Policy\"");
    const std::size_t body = page.rfind("</body>");
    if (policy == std::string::npos || body == std::string::npos) {
        error = "the page has no security policy or no body end";
        return false;
    }
    page.insert(body, kMeasuringScript);
    page.erase(policy, page.find('>', policy) + 1 - policy);
    const std::string copy = scratchFolder + "/measured.html";
    TempFolder::writeFile(copy, page);

    std::string dom;
    if (!runChromium({"--window-size=" + std::to_string(width) + ",1000", "--dump-dom"}, copy,
                     scratchFolder, dom, error)) {
        return false;
    }
    const std::size_t start = dom.find("<pre id=\"figure-boxes\">");
    const std::size_t end = dom.find("</pre>", start);
    if (start == std::string::npos || end == std::string::npos) {
        error = "the measuring script left no result";
        return false;
    }
    std::istringstream lines(dom.substr(start + 23, end - start - 23));
    std::string word;
    lines >> word >> layout.pageHeight;
    while (lines >> word) {
        if (word == "table") {
            TableBox table;
            lines >> table.index >> table.x >> table.width;
            layout.tables.push_back(table);
        } else if (word == "width") {
            lines >> layout.scrollWidth >> layout.viewportWidth;
        } else {
            FigureBox box;
            box.id = word;
            int decoded = 0;
            lines >> box.x >> box.y >> box.width >> box.height >> decoded;
            box.decoded = decoded == 1;
            layout.figures.push_back(box);
        }
    }
    return true;
}

bool takeScreenshot(const std::string& pagePath, int width, int height, const std::string& pngPath,
                    const std::string& scratchFolder, std::string& error) {
    std::string output;
    return runChromium({"--window-size=" + std::to_string(width) + "," + std::to_string(height),
                        "--screenshot=" + pngPath},
                       pagePath, scratchFolder, output, error);
}
