# Turns the result lines of run.sh ("<kind> <name> key=value …") into the
# table of goals: measure, goal, measured figure, met or not.
{
  for (i = 3; i <= NF; i++) {
    split($i, kv, "=")
    v[$2 "." kv[1]] = kv[2]
  }
}

function row(measure, goal, figure, met) {
  printf "| %-58s | %-16s | %-34s | %-3s |\n", measure, goal, figure, met ? "met" : "NOT"
}

function have(key) { return (key in v) && v[key] != "" }

END {
  printf "| %-58s | %-16s | %-34s | %-3s |\n", "measure", "goal", "measured", "met"
  printf "|%s|%s|%s|%s|\n", "------------------------------------------------------------", "------------------", "------------------------------------", "-----"

  r = v["seed-health.ours_rps"] / v["seed-health.nginx_rps"]
  row("health, requests/s vs nginx serving the same bytes", ">= 0.8",
      sprintf("%.2f (%d vs %d/s)", r, v["seed-health.ours_rps"], v["seed-health.nginx_rps"]), r >= 0.8)

  seedRatio = v["seed-bootstrap.ours_rps"] / v["seed-bootstrap.nginx_rps"]
  row("bootstrap on the seed, requests/s vs nginx", ">= 1.0",
      sprintf("%.2f (%d vs %d/s)", seedRatio, v["seed-bootstrap.ours_rps"], v["seed-bootstrap.nginx_rps"]), seedRatio >= 1.0)
  p = v["seed-bootstrap.ours_p99_ms"] / v["seed-bootstrap.nginx_p99_ms"]
  row("bootstrap on the seed, p99 vs nginx's", "<= 2x",
      sprintf("%.2fx (%.2f vs %.2f ms)", p, v["seed-bootstrap.ours_p99_ms"], v["seed-bootstrap.nginx_p99_ms"]), p <= 2)

  largeRatio = v["large-bootstrap.ours_rps"] / v["large-bootstrap.nginx_rps"]
  g = largeRatio / seedRatio
  row("bootstrap large vs seed, each as requests/s vs nginx", ">= 0.9",
      sprintf("%.2f (%.2f vs %.2f)", g, largeRatio, seedRatio), g >= 0.9)
  # Reported, no goal: the server's CPU time for one bootstrap answer.
  printf "| %-58s | %-16s | %-34s | %-3s |\n", "bootstrap, server CPU time per request (seed / large)", "reported",
      sprintf("%.1f us / %.1f us", v["seed-bootstrap.ours_cpu_us"], v["large-bootstrap.ours_cpu_us"]), ""

  for (n = 1; n <= 2; n++) {
    label = n == 1 ? "seed" : "large"
    limit = 1.3
    r = v[label ".review_median_us"] / v[label ".floor_median_us"]
    row(sprintf("review latency vs write floor, medians, %s", label), sprintf("<= %.1f", limit),
        sprintf("%.2f (%.1f vs %.1f ms)", r, v[label ".review_median_us"] / 1000, v[label ".floor_median_us"] / 1000), r <= limit)
  }

  seedWrite = v["BM_JsonWriteIndented/large:0.bytes_per_second"] / 1e9
  largeWrite = v["BM_JsonWriteIndented/large:1.bytes_per_second"] / 1e9
  slowest = seedWrite < largeWrite ? seedWrite : largeWrite
  row("JSON writer, indented (seed / large state)", ">= 1 GB/s",
      sprintf("%.2f / %.2f GB/s", seedWrite, largeWrite), slowest >= 1)

  if (have("BM_CatalogSimdjsonParse.ns")) {
    r = v["BM_CatalogLoad.ns"] / v["BM_CatalogSimdjsonParse.ns"]
    row("catalog load of 64 MiB vs simdjson parsing the same bytes", "<= 5x",
        sprintf("%.2fx (%.0f vs %.0f ms)", r, v["BM_CatalogLoad.ns"] / 1e6, v["BM_CatalogSimdjsonParse.ns"] / 1e6), r <= 5)
  } else {
    row("catalog load of 64 MiB vs simdjson parsing the same bytes", "<= 5x", "simdjson not built in", 0)
  }
  # Reported, no goal: how much of the load the tokenizer alone takes.
  if (have("BM_CatalogSimdjsonParse.ns") && have("BM_CatalogTokenizeOnly.ns")) {
    printf "| %-58s | %-16s | %-34s | %-3s |\n", "catalog load: Boost.JSON tokenizer alone vs simdjson", "reported",
        sprintf("%.2fx (%.0f vs %.0f ms)", v["BM_CatalogTokenizeOnly.ns"] / v["BM_CatalogSimdjsonParse.ns"],
                v["BM_CatalogTokenizeOnly.ns"] / 1e6, v["BM_CatalogSimdjsonParse.ns"] / 1e6), ""
  }
  all = v["BM_CatalogQueryAll.ns"] / 1e6
  text = v["BM_CatalogQueryText.ns"] / 1e6
  row("catalog query on the 64 MiB catalog, no filter", "<= 30 ms", sprintf("%.1f ms", all), all <= 30)
  row("catalog query on the 64 MiB catalog, q filter", "<= 30 ms", sprintf("%.1f ms", text), text <= 30)

  # The query's 99th percentile under the worst filter of each kind, with
  # that of its processor time, which a busy machine disturbs less.
  split("Codec TextNone TextMost Brand DeviceType Onvif Combined", kinds, " ")
  split("codec=h.264|q=axis p|q=ome|brand=Nightsight|deviceType=Dome camera|onvif=unknown|all five, page 2", filters, "|")
  for (k = 1; k <= 7; k++) {
    name = "BM_CatalogQuery" kinds[k]
    p99 = v[name ".p99_ms"]
    figure = have(name ".p99_ms") ? sprintf("%.1f ms (processor %.1f ms)", p99, v[name ".p99_cpu_ms"]) : "not measured"
    row(sprintf("catalog query p99, 64 MiB catalog, %s", filters[k]), "<= 10 ms", figure, have(name ".p99_ms") && p99 <= 10)
  }

  # The free text on one model name of 40 MiB of "a": "a" 511 times then
  # "b" over all keys, and "a" 300 times then "b" in one brand's key.
  split("LongNameText LongNameBrand", kinds, " ")
  split("q=a x511 b|brand=A&q=a x300 b", filters, "|")
  for (k = 1; k <= 2; k++) {
    name = "BM_CatalogQuery" kinds[k]
    p99 = v[name ".p99_ms"]
    figure = have(name ".p99_ms") ? sprintf("%.1f ms (processor %.1f ms)", p99, v[name ".p99_cpu_ms"]) : "not measured"
    row(sprintf("catalog query p99, 40 MiB model name, %s", filters[k]), "<= 50 ms", figure, have(name ".p99_ms") && p99 <= 50)
  }

  # The catalog's own resident memory is the server's with the catalog
  # loaded less its memory at idle; the index is a part of it.
  if (have("BM_CatalogLoad.index_mib")) {
    indexMib = v["BM_CatalogLoad.index_mib"]
    models = (v["catalog-load.rss_kib"] - v["idle-seed.rss_kib"]) / 1024 - indexMib
    row("catalog query index vs the loaded catalog without it", "<= 0.33",
        sprintf("%.3f (%.1f of %.0f MiB)", indexMib / models, indexMib, models), indexMib / models <= 0.33)
  }

  growth = v["catalog-export-growth.kib"] / 1024
  row("catalog CSV export, resident memory growth", "< 4 MiB",
      sprintf("%.2f MiB (%.0f MiB of CSV)", growth, v["catalog-export-growth.csv_bytes"] / 1048576), growth < 4)

  idle = v["idle-seed.kib"] / 1024
  row("idle resident memory with the seed (peak)", "<= 12 MiB", sprintf("%.1f MiB", idle), idle <= 12)

  # The loader keeps only the catalog it accepts: a 64 MiB catalog peaks
  # within twice its file, a refused one of failing records near idle.
  load = v["catalog-load.kib"] / 1024
  row("64 MiB catalog, peak resident memory", "<= 2x the file", sprintf("%.0f MiB", load), load <= 128)
  # The load's peak over idle against what the loaded catalog keeps.
  for (n = 1; n <= 2; n++) {
    name = n == 1 ? "catalog-load" : "catalog-load-minimal"
    peak = (v[name ".kib"] - v["idle-seed.rss_kib"]) / 1024
    kept = (v[name ".rss_kib"] - v["idle-seed.rss_kib"]) / 1024
    r = kept > 0 ? peak / kept : 0
    row(sprintf("catalog load peak vs loaded catalog, %s records", n == 1 ? "fictional" : "minimal"), "<= 1.3",
        sprintf("%.2f (%.0f vs %.0f MiB)", r, peak, kept), have(name ".kib") && r <= 1.3)
  }
  # Failed brands are passed on as loaded, so they are kept: in proportion
  # to the file, as models are, never some twenty times it.
  if (have("catalog-failed-brands.kib")) {
    peak = (v["catalog-failed-brands.kib"] - v["idle-seed.rss_kib"]) / 1024
    file = v["catalog-failed-brands.file_bytes"] / 1048576
    row("64 MiB catalog of empty failed brands, peak over idle", "<= 4x the file",
        sprintf("%.0f MiB (%.1fx, file %.0f MiB)", peak, peak / file, file), peak <= 4 * file)
  } else {
    row("64 MiB catalog of empty failed brands, peak over idle", "<= 4x the file", "not measured", 0)
  }
  for (n = 1; n <= 2; n++) {
    kind = n == 1 ? "empty" : "mistyped"
    peak = v["catalog-refused-" kind ".kib"] / 1024
    row(sprintf("64 MiB catalog, %s records (refused), peak over idle", kind), "<= 16 MiB",
        sprintf("%.1f MiB (peak %.1f MiB)", peak - idle, peak), have("catalog-refused-" kind ".kib") && peak - idle <= 16)
  }

  # The server at its limits (limits.sh). Reported, no goal: the generator.
  printf "| %-58s | %-16s | %-34s | %-3s |\n", "maximum state: generation time, state file size", "reported",
      sprintf("%.1f s, %.1f MiB", v["max-state.ms"] / 1000, v["max-state.bytes"] / 1048576), ""

  name = "slow-audit-readers"
  growth = v[name ".growth_kib"] / 1024
  row(sprintf("100 slow readers of the %.1f MiB audit answer, RSS growth", v[name ".answer_bytes"] / 1048576),
      "<= 64 MiB", sprintf("%.1f MiB (%.0f to %.0f MiB)", growth, v[name ".rss_before_kib"] / 1024,
      v[name ".rss_peak_kib"] / 1024), have(name ".growth_kib") && growth <= 64)
  worst = v[name ".probe_worst_ms"]
  row("100 slow audit readers, worst health answer meanwhile", "<= 1 s",
      sprintf("%.0f ms (%d probes, %d failed)", worst, v[name ".probes"], v[name ".probe_failures"]),
      have(name ".probe_worst_ms") && worst <= 1000 && v[name ".probe_failures"] == 0)

  name = "max-alternating"
  p99 = v[name ".probe_p99_ms"]
  row("max state, one client change/bootstrap/audit: health p99", "<= 50 ms",
      sprintf("%.1f ms (max %.0f ms, %d cycles)", p99, v[name ".probe_max_ms"], v[name ".cycles"]),
      have(name ".probe_p99_ms") && p99 <= 50 && v[name ".probe_failures"] == 0)

  name = "max-writers-readers"
  p99 = v[name ".probe_p99_ms"]
  row("max state, 3 writers + 20 slow audit readers: health p99", "<= 50 ms",
      sprintf("%.1f ms (max %.0f ms)", p99, v[name ".probe_max_ms"]),
      have(name ".probe_p99_ms") && p99 <= 50 && v[name ".probe_failures"] == 0)
  row("max state, 3 writers + 20 slow audit readers: changes", "all answered",
      sprintf("%d of %d answered", v[name ".changes_answered"], v[name ".changes_sent"]),
      have(name ".changes_sent") && v[name ".changes_sent"] > 0 && v[name ".changes_answered"] == v[name ".changes_sent"])
  exitMs = v["max-sigterm.exit_ms"]
  row("max state, SIGTERM under that load: signal to exit", "<= 5 s",
      sprintf("%.1f s (exit status %d)", exitMs / 1000, v["max-sigterm.status"]),
      have("max-sigterm.exit_ms") && exitMs <= 5000 && v["max-sigterm.status"] == 0)

  for (n = 1; n <= 2; n++) {
    label = n == 1 ? "seed" : "max"
    alone = v["page-" label ".alone_p50_ms"]
    loaded = v["page-" label ".loaded_p50_ms"]
    r = alone > 0 ? loaded / alone : 0
    row(sprintf("GET /index.html median, 16 writers vs alone, %s state", label), "<= 10x",
        sprintf("%.1fx (%.2f vs %.2f ms)", r, loaded, alone), have("page-" label ".alone_p50_ms") && r <= 10)
  }

  name = "idle-connections"
  served = v[name ".served"] == "yes"
  if (served) figure = sprintf("yes, %.1f ms (%d kept)", v[name ".new_client_ms"], v[name ".kept"])
  else figure = sprintf("no answer in 5 s (%d kept)", v[name ".kept"])
  row(sprintf("1,100 idle connections, hard limit %d: new client served", v[name ".hard_limit"]), "yes", figure, served)
}
