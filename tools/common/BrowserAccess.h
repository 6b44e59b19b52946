#pragma once
// Lets pages of any origin call a loopback reference server from a browser
// (the game's browser build): every answer carries the CORS headers that let
// the page read it, its headers included, and a preflight (OPTIONS) is
// answered with the methods and headers it asks for. The servers keep no
// cookies or other ambient credentials, so a wildcard origin gives a page
// nothing that a program on the machine would not have.
#include <httplib.h>

namespace QN::Tools
{

inline void AllowBrowserPages(httplib::Server& server)
{
    server.set_post_routing_handler(
        [](const httplib::Request&, httplib::Response& res)
        {
            res.set_header("Access-Control-Allow-Origin", "*");
            res.set_header("Access-Control-Expose-Headers", "*");
        });
    server.Options(R"(/.*)",
                   [](const httplib::Request& req, httplib::Response& res)
                   {
                       res.status = 204;
                       res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
                       const std::string asked = req.get_header_value("Access-Control-Request-Headers");
                       if (!asked.empty())
                           res.set_header("Access-Control-Allow-Headers", asked);
                       res.set_header("Access-Control-Max-Age", "600");
                   });
}

} // namespace QN::Tools
