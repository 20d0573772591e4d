# The bench city (bench/scenes/0_bench.json or 1_bench200.json, made by tools/bench_scene.py) built
# in Godot 3 from the same file, and its physics step timed, for tools/physics_pair.py.
#
# The content is the engine bench's and raw_bullet_bench.cpp's: the ground slab, 2,000 (or 200)
# static blocks, one static body per 64 m cell holding its blocks as shapes (as our engine and the raw
# Bullet build merge them; BENCH_CITY=blocks gives each block its own body), 40 static bins, 42
# zones that report overlaps (Areas), and the 8 t truck as Godot's VehicleBody with raw_bullet_bench's
# wheel tuning, driven at 6 kN on each rear wheel below the scene's top speed with the scene's steady
# steer. Damping as our rigid bodies have it (none, and 0.05 for turning).
#
# Timing: with --fixed-fps 50 each frame holds exactly one 20 ms physics step, and frames run back
# to back. After the same 200-step warm-up as the other two benches, blocks of frames alternate
# with the physics server active and inactive; a step is the difference of the two blocks' wall time
# over their frames. So it holds what our step holds: bodies synced, the world stepped, poses and
# overlap reports handed back to the nodes (Godot's flush_queries, which is also where its
# VehicleBody casts its wheel rays and works out its friction); the rest of the frame cancels out.
#
#   BENCH_SCENE=$PWD/bench/scenes/0_bench.json godot3-server --path bench/godot -s bench_city.gd --fixed-fps 50
#
# Prints one JSON line; environment: BENCH_SCENE (required), BENCH_CITY (cells|blocks), BENCH_PAIRS
# (active/inactive block pairs, 20), BENCH_BLOCK_FRAMES (frames in a block, 500), BENCH_IDLE_ONLY (1:
# every block inactive after the warm-up, so that under callgrind the difference of two runs' counts
# is the steps' instructions).
extends SceneTree

const WARMUP = 200
const CELL = 64.0
const MAX_STEER = 0.61  # rad, as raw_bullet_bench.cpp steers
const WHEEL_FORCE = 6000.0  # N on each rear wheel: 12 kN at the road

var pairs = 20
var block_frames = 500
var truck = null
var steer = 0.0
var max_speed = 30.0
var zone_events = 0
var frame = 0
var mark = 0
var active_usec = 0
var idle_usec = 0
var physics_frames_at_mark = 0
var steps_per_frame_ok = true
var radius_min = 1e9
var radius_max = 0.0
var failed = false
var zones = []
var idle_only = false


func _init():
	var path = OS.get_environment("BENCH_SCENE")
	if OS.get_environment("BENCH_PAIRS") != "":
		pairs = int(OS.get_environment("BENCH_PAIRS"))
	if OS.get_environment("BENCH_BLOCK_FRAMES") != "":
		block_frames = int(OS.get_environment("BENCH_BLOCK_FRAMES"))
	idle_only = OS.get_environment("BENCH_IDLE_ONLY") == "1"
	var f = File.new()
	if path == "" or f.open(path, File.READ) != OK:
		fail("cannot read the scene file '%s' (set BENCH_SCENE)" % path)
		return
	var parsed = JSON.parse(f.get_as_text())
	f.close()
	if parsed.error != OK:
		fail("%s: line %d: %s" % [path, parsed.error_line, parsed.error_string])
		return
	build(parsed.result, OS.get_environment("BENCH_CITY") != "blocks")


func fail(message):
	printerr("bench_city: " + message)
	failed = true
	quit(1)


func vec(a):
	return Vector3(a[0], a[1], a[2])


func shape_node(size, at):
	var box = BoxShape.new()
	box.extents = vec(size) * 0.5
	var node = CollisionShape.new()
	node.shape = box
	node.translation = at
	return node


func add_body(body, at, size):
	body.translation = at
	body.add_child(shape_node(size, Vector3()))
	root.add_child(body)
	return body


func build(scene, cells):
	var cell_bodies = {}
	for o in scene["objects"]:
		var name = o["name"]
		if name == "Ground":
			add_body(StaticBody.new(), vec(o["position"]), o["components"][0]["size"])
		elif name == "City":
			for b in o["children"]:
				var at = vec(b["position"])
				var size = b["components"][0]["size"]
				if not cells:
					add_body(StaticBody.new(), at, size)
					continue
				var key = Vector2(floor(at.x / CELL), floor(at.z / CELL))
				if not cell_bodies.has(key):
					cell_bodies[key] = StaticBody.new()
					root.add_child(cell_bodies[key])
				cell_bodies[key].add_child(shape_node(size, at))
		elif name == "Bins" or name == "Zones":
			for b in o["children"]:
				var c = b["components"][0]
				if c.get("isTrigger", false):
					var zone = add_body(Area.new(), vec(b["position"]), c["size"])
					zone.connect("body_entered", self, "_on_zone")
					zone.connect("body_exited", self, "_on_zone")
					zones.append(zone)
				else:
					add_body(StaticBody.new(), vec(b["position"]), c["size"])
		elif name == "Truck":
			make_truck(o)
	if truck == null:
		fail("the scene has no Truck")


func make_truck(o):
	truck = VehicleBody.new()
	truck.translation = vec(o["position"])
	truck.rotation_degrees = vec(o.get("rotation", [0, 0, 0]))
	truck.can_sleep = false
	for c in o["components"]:
		match c["type"]:
			"Rigidbody":
				truck.mass = c["mass"]
			"BoxCollider":
				truck.add_child(shape_node(c["size"], vec(c.get("center", [0, 0, 0]))))
			"VehicleController":
				max_speed = c.get("maxSpeed", max_speed)
			"BenchDriver":
				steer = c.get("steer", 0.0) * MAX_STEER
	for i in range(4):
		var w = VehicleWheel.new()
		w.translation = Vector3(-1.1 if i % 2 else 1.1, -0.55, 2.8 if i < 2 else -2.8)
		w.use_as_steering = i < 2
		w.use_as_traction = i >= 2
		w.wheel_radius = 0.55
		w.wheel_rest_length = 0.35
		w.wheel_friction_slip = 1.3
		w.wheel_roll_influence = 0.1
		w.suspension_travel = 0.28
		w.suspension_stiffness = 35.0
		w.suspension_max_force = truck.mass * 9.81 * 4.0
		w.damping_compression = 3.5
		w.damping_relaxation = 3.5
		truck.add_child(w)
	root.add_child(truck)


func _on_zone(_body):
	zone_events += 1


# Once a physics frame, before the step: the driver, as the other benches drive before each step.
func _iteration(_delta):
	if truck == null:
		return
	var kmh = truck.linear_velocity.length() * 3.6
	truck.engine_force = WHEEL_FORCE if kmh < max_speed else 0.0
	truck.steering = steer


# Once a frame, after its physics step: the block marks.
func _idle(_delta):
	if failed:
		return
	frame += 1
	if frame < WARMUP:
		return
	var now = OS.get_ticks_usec()
	var done = frame - WARMUP
	if done > 0 and done % block_frames == 0:
		var block = done / block_frames  # 1, 2, ...: odd blocks ran with the physics server active
		if Engine.get_physics_frames() - physics_frames_at_mark != block_frames:
			steps_per_frame_ok = false
		if block % 2:
			active_usec += now - mark
		else:
			idle_usec += now - mark
		if block == 2 * pairs:
			report()
			return
	if done % block_frames == 0:
		PhysicsServer.set_active(((done / block_frames) % 2) == 0 and not idle_only)
		mark = OS.get_ticks_usec()
		physics_frames_at_mark = Engine.get_physics_frames()
	var r = Vector2(truck.translation.x, truck.translation.z).length()
	radius_min = min(radius_min, r)
	radius_max = max(radius_max, r)


func report():
	var frames = float(pairs * block_frames)
	var line = {
		"engine": ProjectSettings.get_setting("physics/3d/physics_engine"),
		"godot": Engine.get_version_info()["string"],
		"steps": pairs * block_frames,
		"stepMicros": (active_usec - idle_usec) / frames,
		"activeFrameMicros": active_usec / frames,
		"idleFrameMicros": idle_usec / frames,
		"oneStepPerFrame": steps_per_frame_ok,
		"truckY": truck.translation.y,
		"truckKmh": truck.linear_velocity.length() * 3.6,
		"radiusMin": radius_min,
		"radiusMax": radius_max,
		"zoneEvents": zone_events,
	}
	print(JSON.print(line))
	for zone in zones:  # the truck leaves every zone as the tree is freed, after this script
		zone.disconnect("body_entered", self, "_on_zone")
		zone.disconnect("body_exited", self, "_on_zone")
	quit(0)
