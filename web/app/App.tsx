export function App() {
  return <main className="app-root">Scriptor</main>;
}
