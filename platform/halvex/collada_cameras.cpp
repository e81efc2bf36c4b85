/*
 * Scans the XML text of a Collada file tag by tag, without building a tree, for the sizes of
 * orthographic cameras. ReadTag cuts out one tag; the main loop keeps the open nodes on a stack
 * and the camera being read in a few variables. Cameras are collected by id and their uses by
 * node, and the two are joined after the scan.
 */
#include "collada_cameras.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace halvex {
namespace {

// One tag of the file: its name, whether it closes an element or closes itself, and the
// attributes this reader asks for.
struct Tag {
    std::string name;
    bool closing = false;
    bool empty = false;
    std::string body;  // between the name and the closing bracket

    std::string Attribute(const std::string& key) const {
        const std::string start = key + "=\"";
        for (size_t at = body.find(start); at != std::string::npos; at = body.find(start, at + 1)) {
            // The key must begin an attribute: in sid="a" id="b", a search for id first hits the
            // end of sid, goes on and gives b.
            if (at > 0 && body[at - 1] != ' ' && body[at - 1] != '\t' && body[at - 1] != '\n' && body[at - 1] != '\r')
                continue;
            const size_t from = at + start.size();
            const size_t to = body.find('"', from);
            return to == std::string::npos ? std::string() : body.substr(from, to - from);
        }
        return {};
    }
};

// The tag that starts at `text[at]` ('<'); `next` is where the text after it starts. False for
// comments, declarations and text that is no tag.
bool ReadTag(const std::string& text, size_t at, Tag& tag, size_t& next) {
    if (text.compare(at, 4, "<!--") == 0) {
        const size_t end = text.find("-->", at);
        next = end == std::string::npos ? text.size() : end + 3;
        return false;
    }
    const size_t end = text.find('>', at);
    // `next` lies past `at` in each case, so the caller's loop moves on; an unclosed tag ends the
    // scan.
    next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos || text[at + 1] == '?' || text[at + 1] == '!') return false;
    size_t from = at + 1;
    tag.closing = text[from] == '/';
    if (tag.closing) ++from;
    tag.empty = text[end - 1] == '/';
    size_t nameEnd = from;
    while (nameEnd < end && text[nameEnd] != ' ' && text[nameEnd] != '\t' && text[nameEnd] != '\n' &&
           text[nameEnd] != '\r' && text[nameEnd] != '/')
        ++nameEnd;
    tag.name = text.substr(from, nameEnd - from);
    tag.body = " " + text.substr(nameEnd, end - nameEnd);
    return true;
}

struct NodeNames {
    std::string id, name;
};

}  // namespace

std::map<std::string, OrthographicSize> ColladaOrthographicCameras(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    std::map<std::string, OrthographicSize> cameras;  // by camera id
    std::vector<std::pair<NodeNames, std::string>> instances;  // node, camera id
    std::vector<NodeNames> nodes;
    std::string camera;  // the camera element being read
    bool orthographic = false;
    OrthographicSize size;
    size_t valueStart = 0;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
        Tag tag;
        size_t next = 0;
        const bool read = ReadTag(text, at, tag, next);
        const size_t start = at;
        at = next;
        if (!read) continue;
        if (tag.name == "node") {
            // A self-closing node is not pushed, since no closing tag would pop it; back() is thus
            // the innermost open node.
            if (tag.closing && !nodes.empty()) nodes.pop_back();
            else if (!tag.closing && !tag.empty) nodes.push_back({tag.Attribute("id"), tag.Attribute("name")});
        } else if (tag.name == "instance_camera" && !tag.closing && !nodes.empty()) {
            const std::string url = tag.Attribute("url");
            // Only cameras of the same file count: "#cam1" gives the id cam1, and a url without #
            // is passed over.
            if (!url.empty() && url[0] == '#') instances.push_back({nodes.back(), url.substr(1)});
        } else if (tag.name == "camera" && !tag.closing) {
            camera = tag.Attribute("id");
            orthographic = false;
            size = {};
        } else if (tag.name == "camera") {
            // A camera without an orthographic element is not entered, so its instances find
            // nothing in the join below.
            if (orthographic) cameras[camera] = size;
            camera.clear();
        } else if (tag.name == "orthographic" && !tag.closing && !camera.empty()) {
            orthographic = true;
        } else if ((tag.name == "xmag" || tag.name == "ymag") && !camera.empty()) {
            if (!tag.closing) {
                valueStart = next;
            } else {
                // The number is the text from the end of the opening tag to the start of the
                // closing one; text that is no number gives 0.
                const float value = std::strtof(text.substr(valueStart, start - valueStart).c_str(), nullptr);
                (tag.name == "xmag" ? size.halfWidth : size.halfHeight) = value;
            }
        }
    }

    // Joined only now, because a node may come before the camera it names. A node with id n1 and
    // name Cam gets two entries of the same size; where nodes share a key, the last instance in
    // the file wins.
    std::map<std::string, OrthographicSize> byNode;
    for (const auto& [node, id] : instances) {
        const auto found = cameras.find(id);
        if (found == cameras.end()) continue;
        for (const std::string& key : {node.id, node.name})
            if (!key.empty()) byNode[key] = found->second;
    }
    return byNode;
}

}  // namespace halvex
