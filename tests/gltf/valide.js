// Valide des .glb avec le validateur de Khronos (npm gltf-validator) ; statut 1 s'il y a une erreur.
const fs = require('fs');
const validator = require('gltf-validator');
(async () => {
  let fautes = 0;
  for (const f of process.argv.slice(2)) {
    const data = new Uint8Array(fs.readFileSync(f));
    const r = await validator.validateBytes(data, { maxIssues: 20 });
    const i = r.issues;
    console.log(`${f}: ${i.numErrors} erreur(s), ${i.numWarnings} avertissement(s), ${i.numInfos} info(s)`);
    for (const m of i.messages.slice(0, 8)) console.log(`  ${m.severity} ${m.code} ${m.pointer || ''} ${m.message}`);
    if (i.numErrors) fautes++;
  }
  process.exit(fautes ? 1 : 0);
})();
